// The shell program when the platform's certificate is not trusted: the engine refuses the main
// window's load, which the page sees only as an error status, and standard error names the
// address and what the engine found wrong with the certificate, so that a wrong certificate is
// not taken for an unreachable platform.

#include "tests/support/shell_fixture.h"

namespace {

using UntrustedCertificate = ShellFixture;

TEST_F(UntrustedCertificate, TheRefusedAddressAndTheCertificatesFaultsGoToStandardError)
{
    // The shell trusts another authority than the one that signed the stand-in's certificate.
    auto stranger = standin::Standin::start(world.root() / "stranger");
    ASSERT_TRUE(stranger);
    auto shell = launch({}, { { "KAVEL_TEST_CA_FILE", stranger->ca_file().string() } });
    ASSERT_TRUE(shell);

    // The panel address without its query, which an address may use for a secret.
    const std::string line = "tls: the certificate of " + world.origin()
        + "/app/worldloom was refused (G_TLS_CERTIFICATE_UNKNOWN_CA)\n";
    EXPECT_TRUE(shell->wait_for_standard_error(
        [&](const std::string& written) { return written.find(line) != std::string::npos; }, 30s))
        << "the shell wrote:\n"
        << shell->standard_error();
    EXPECT_EQ(shell->standard_error().find("standalone="), std::string::npos) << shell->standard_error();
}

} // namespace
