#pragma once

#include "platform/ui/application.h"

// The one application object of the test run, made before the first test.
platform::Application &testApplication();
