#pragma once

// A stand-in of the platform of the test's own, and a sign-in client that trusts it.

#include "shared-signin/src/net/signin_http_client.h"
#include "tests/standin/standin.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace signin_test {

class StandinTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_standin = standin::Standin::start(m_folder.path() / "standin");
        ASSERT_TRUE(m_standin) << "the stand-in did not start";
    }

    standin::Standin& standin() { return *m_standin; }
    const standin::Standin& standin() const { return *m_standin; }

    shared_signin::SigninHttpClient make_client() const
    {
        return shared_signin::SigninHttpClient(
            m_standin->origin(), shared_signin::signin_client_limits(), m_standin->ca_file().string());
    }

    test_support::TempFolder m_folder { "kavel-signin-test" };
    std::unique_ptr<standin::Standin> m_standin;
};

} // namespace signin_test
