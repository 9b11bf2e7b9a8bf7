// The client sound library's context record, filled with what the client knows. Part of the
// program's composition root.
#pragma once

void AppInstallGameSound();
