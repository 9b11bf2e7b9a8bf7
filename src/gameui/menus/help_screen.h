// The help screen (panel 33): a full-screen overlay with the key hints of the player's
// bindings and call-outs onto the control panel; and the help hint (panel 34) at the lower
// right that opens it once and then stays away.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"

void HelpLoadArt();
void HelpFreeArt();
void HelpDrawBackdrop();
void HelpDraw();
void HelpOnMouseDown(ZMsgParams* params);
void HelpOnMouseUp(ZMsgParams* params);
void HelpClose(ZMsgParams* params);
void HelpOnPanelClose();
void HelpDrawHint();
void HelpHintOnMouseDown(ZMsgParams* params);
void HelpHintOnMouseUp(ZMsgParams* params);
bool HelpHintHitTest();
bool HelpOpenedMiniPanel();
// A key hint: the string's format with the key of a command's slot 1 (empty when unbound).
void HelpFormatKeyHint(UChar* out, std::size_t size, std::uint16_t format, std::uint32_t command);
// The hint's text: 4177 and the keys bound to the help command.
void HelpHintText(UChar* out, std::size_t size);

void HelpInstall();
