#include "framework/detail/engine/tls_trust.h"

#include "framework/detail/concat.h"

namespace framework::detail {

std::expected<std::vector<platform::GObjectPtr<GTlsCertificate>>, std::string> read_certificates(
    const std::string& path)
{
    GError* raw_error = nullptr;
    platform::GOwned<GList, g_list_free> list(g_tls_certificate_list_new_from_file(path.c_str(), &raw_error));
    platform::GErrorPtr error(raw_error);
    if (error)
        return std::unexpected(concat("cannot read the certificate file ", path, ": ", error->message));
    std::vector<platform::GObjectPtr<GTlsCertificate>> certificates;
    for (GList* item = list.get(); item; item = item->next)
        certificates.push_back(platform::adopt(G_TLS_CERTIFICATE(item->data)));
    if (certificates.empty())
        return std::unexpected(concat("the certificate file ", path, " holds no certificate"));
    return certificates;
}

void allow_certificates_for_their_names(
    WebKitWebContext* context, const std::vector<platform::GObjectPtr<GTlsCertificate>>& certificates)
{
    for (const auto& certificate : certificates) {
        GPtrArray* names = nullptr;
        GPtrArray* addresses = nullptr;
        g_object_get(certificate.get(), "dns-names", &names, "ip-addresses", &addresses, nullptr);
        platform::GOwned<GPtrArray, g_ptr_array_unref> owned_names(names);
        platform::GOwned<GPtrArray, g_ptr_array_unref> owned_addresses(addresses);
        for (guint i = 0; names && i < names->len; ++i) {
            auto* name = static_cast<GBytes*>(g_ptr_array_index(names, i));
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(name, &size));
            std::string host(data, size);
            webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), host.c_str());
        }
        for (guint i = 0; addresses && i < addresses->len; ++i) {
            platform::GCharPtr text(
                g_inet_address_to_string(G_INET_ADDRESS(g_ptr_array_index(addresses, i))));
            webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), text.get());
        }
    }
}

bool accept_if_trusted(WebKitWebContext* context,
    const std::vector<platform::GObjectPtr<GTlsCertificate>>& trusted, GTlsCertificate* certificate,
    const std::string& host)
{
    if (!certificate || host.empty())
        return false;
    auto identity = platform::adopt(g_network_address_new(host.c_str(), 443));
    for (const auto& anchor : trusted) {
        GTlsCertificateFlags flags
            = g_tls_certificate_verify(certificate, G_SOCKET_CONNECTABLE(identity.get()), anchor.get());
        if (flags == 0) {
            webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
            return true;
        }
    }
    return false;
}

} // namespace framework::detail
