#pragma once
// What every test program shares: the scripted message-box responder and the fixture builder.
#include "support/ScriptedResponder.h"
#include "support/Fixtures.h"
#include "support/Render.h"
