#pragma once

#include "learnapp/platform/secret_store.hpp"

#include <glib.h>

namespace learnapp {

// What a GError of a libsecret call means for the user.
KeyringFailure keyringFailureOf(const GError& error);

} // namespace learnapp
