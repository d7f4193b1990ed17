#pragma once
// What every test program shares: the scripted message-box responder, the fixture builder, the
// test folders, the main window with a file loaded, the open-dialog driver and the
// tests' wait limit.
#include "support/ScriptedResponder.h"
#include "support/Fixtures.h"
#include "support/Render.h"
#include "support/TestEnv.h"
#include "support/TestWaits.h"
#include "support/LoadedWindow.h"
#include "support/SampleFile.h"
#include "support/OpenDialogDriver.h"
