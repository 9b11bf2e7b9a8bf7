// What the state and the effects ask of the layers above them, through one record that
// ClientInstallLayerHooks fills: a game command to send and the leave to announce, the
// cursor's item, the in-process server's copy of a unit, the weather's lightning, and a
// unit's figure drawn at a point or its layer's frame offset. An empty slot does nothing
// (a send is dropped, a query answers no).
#pragma once

#include <cstdint>

#include "proto/command_fields.h"

struct CUnit;

// What single player reads of the in-process server's copy of a unit.
struct ClientServerUnit
{
    std::int32_t x = 0, y = 0; // whole subtiles
    std::int32_t mode = 0;
    std::uint32_t classId = 0;
};

struct StateOutlets
{
    void (*sendGame)(const std::uint8_t* message, int length);
    void (*sendLeaveGame)();
    bool (*cursorIsApplying)();
    bool (*cursorIsItemAction)();
    CUnit* (*cursorGetItem)();
    void (*cursorSetItem)(CUnit* item);
    void (*cursorSetItemBuySell)(CUnit* item, std::int32_t frame);
    bool (*findServerUnit)(std::uint32_t type, std::uint32_t id, ClientServerUnit* out);
    void (*enableLightning)(bool thunder);
    bool (*drawUnit)(CUnit* unit, std::uint32_t colour, std::int32_t x, std::int32_t y, bool translucent,
                     bool player);
    bool (*layerFrameOffset)(CUnit* unit, std::int32_t component, std::int32_t* x, std::int32_t* y);
};
void StateSetOutlets(const StateOutlets& outlets);
const StateOutlets& StateGetOutlets();

void StateSendGameMessage(const std::uint8_t* message, int length);
template <class M>
void StateSendFields(const M& m, std::uint8_t id = M::kId)
{
    const auto bytes = ProtoEncodeAs(id, m);
    StateSendGameMessage(bytes.data(), static_cast<int>(bytes.size()));
}
void StateSendLeaveGame();

bool StateCursorIsApplying();
bool StateCursorIsItemAction();
CUnit* StateCursorGetItem();
void StateCursorSetItem(CUnit* item);
void StateCursorSetItemBuySell(CUnit* item, std::int32_t frame);
bool StateFindServerUnit(std::uint32_t type, std::uint32_t id, ClientServerUnit* out);
void StateEnableLightning(bool thunder);
bool StateDrawUnit(CUnit* unit, std::uint32_t colour, std::int32_t x, std::int32_t y, bool translucent,
                   bool player);
bool StateLayerFrameOffset(CUnit* unit, std::int32_t component, std::int32_t* x, std::int32_t* y);
