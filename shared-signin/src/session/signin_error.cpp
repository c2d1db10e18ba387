#include "shared-signin/src/session/signin_error.h"

namespace shared_signin {

std::string_view SigninError::word() const
{
    switch (kind) {
    case Kind::Busy:
        return word_busy;
    case Kind::Refused:
        return word_refused;
    case Kind::NoVault:
        return word_no_vault;
    case Kind::Carried:
        break;
    }
    return carried_word;
}

} // namespace shared_signin
