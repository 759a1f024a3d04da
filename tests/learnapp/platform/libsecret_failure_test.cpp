// What the errors libsecret reports mean for the user.
#include "learnapp/platform/libsecret_failure.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <gtest/gtest.h>

namespace {

using learnapp::KeyringFailure;

TEST(LibsecretFailure, EachErrorIsToldInItsOwnWords)
{
    struct Case {
        const char* name;
        GQuark domain;
        int code;
        KeyringFailure failure;
    };
    const Case cases[] = {
        {"keyring prompt dismissed", G_IO_ERROR, G_IO_ERROR_CANCELLED, KeyringFailure::dismissed},
        {"locked", SECRET_ERROR, SECRET_ERROR_IS_LOCKED, KeyringFailure::locked},
        {"other keyring error", SECRET_ERROR, SECRET_ERROR_PROTOCOL, KeyringFailure::failed},
        {"no service on the bus", G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, KeyringFailure::noService},
        {"no answer", G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, KeyringFailure::timedOut},
        {"access denied", G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, KeyringFailure::refused},
        {"bus helper not started", G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT, KeyringFailure::noService},
        {"connection refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, KeyringFailure::noService},
        {"permission denied", G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, KeyringFailure::refused},
        {"timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, KeyringFailure::timedOut},
        {"anything else", G_IO_ERROR, G_IO_ERROR_FAILED, KeyringFailure::failed},
    };
    for (const auto& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, "reason");
        EXPECT_EQ(learnapp::keyringFailureOf(*error), c.failure) << c.name;
        g_error_free(error);
    }
}

} // namespace
