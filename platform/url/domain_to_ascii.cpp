#include "platform/url/domain_to_ascii.h"

#include "platform/url/ascii.h"

#include <algorithm>
#include <cstdint>
#include <unicode/uidna.h>

namespace platform::url_internal {

namespace {

bool starts_with_ace_prefix(std::string_view label)
{
    return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n'
        && label[2] == '-' && label[3] == '-';
}

// UTS #46 leaves nothing to do for an ASCII name without "xn--" labels but lower-casing: with
// the relaxed ASCII rules every ASCII character is valid, and the Bidi rule only concerns names
// with right-to-left characters. Skipping ICU here keeps ordinary addresses fast.
bool is_plain_ascii_domain(std::string_view domain)
{
    if (!is_ascii(domain))
        return false;
    size_t start = 0;
    for (;;) {
        size_t dot = domain.find('.', start);
        if (starts_with_ace_prefix(domain.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// The options browsers use: non-transitional processing (so "ß" stays "ß"), the Bidi and
// joiner checks, and the relaxed ASCII rules (so "_" and the like pass; the host parser forbids
// its own set afterwards).
const UIDNA* uts46()
{
    // ICU documents the instance as usable from many threads at once.
    static const UIDNA* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII
                | UIDNA_NONTRANSITIONAL_TO_UNICODE,
            &status);
        return U_SUCCESS(status) ? idna : nullptr;
    }();
    return instance;
}

// Errors that browsers do not treat as failures: hyphen placement (CheckHyphens=false) and DNS
// length limits, empty labels included (VerifyDnsLength=false).
constexpr uint32_t ignored_errors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN
    | UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG
    | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

} // namespace

std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain)
{
    std::string result;
    if (is_plain_ascii_domain(domain)) {
        result.resize(domain.size());
        std::transform(domain.begin(), domain.end(), result.begin(), ascii_lower);
    } else {
        const UIDNA* idna = uts46();
        if (!idna || domain.size() > INT32_MAX / 4)
            return std::unexpected(UrlError::InvalidDomain);
        // Punycode can grow a label, so the first guess may be short; ICU then says how much
        // room it needs.
        result.resize(domain.size() * 2 + 16);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                result.data(), static_cast<int32_t>(result.size()), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                result.resize(static_cast<size_t>(length));
                continue;
            }
            if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0)
                return std::unexpected(UrlError::InvalidDomain);
            result.resize(static_cast<size_t>(length));
            break;
        }
    }
    if (result.empty())
        return std::unexpected(UrlError::InvalidDomain);
    return result;
}

} // namespace platform::url_internal
