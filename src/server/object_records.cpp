// Object records and their id lists.
#include "server/object_records.h"

#include "model/units/unit.h"
#include "platform/fatal.h"
#include "util/mem.h"

// The shared entry to an object's record: the accessors below go through it, so they too require a
// non-null object unit with typeData.
ObjectServerData* ObjectsGetData(Unit* object)
{
    MX_CHECK(object && object->unitType == UNIT_OBJECT && object->typeData);
    return reinterpret_cast<ObjectServerData*>(object->typeData);
}

const ObjectsRecord* ObjectsGetRow(Unit* object) { return ObjectsGetData(object)->base.row; }
std::uint8_t ObjectsGetState(Unit* object) { return ObjectsGetData(object)->state; }
void ObjectsSetState(Unit* object, std::uint8_t state) { ObjectsGetData(object)->state = state; }

// A new list already holds one node, with the empty value OBJECT_NO_ID, and has no linked object.
ObjectIdList* ObjectsAllocIdList(SGAMEDATA*)
{
    auto* head = static_cast<ObjectIdList*>(POOL_ALLOC(0, sizeof(ObjectIdList), 0));
    auto* node = static_cast<ObjectIdNode*>(POOL_ALLOC(0, sizeof(ObjectIdNode), 0));
    *node = ObjectIdNode{OBJECT_NO_ID, nullptr};
    *head = ObjectIdList{node, OBJECT_NO_ID};
    return head;
}

void ObjectsFreeIdList(SGAMEDATA*, ObjectIdList* head)
{
    if (!head)
        return;
    for (ObjectIdNode* node = head->first; node;)
    {
        // Read before the node is freed, since node->next must not be touched afterwards.
        ObjectIdNode* next = node->next;
        POOL_FREE(0, node);
        node = next;
    }
    POOL_FREE(0, head);
}

// Does nothing for an object without an id list; the getter then answers OBJECT_NO_ID.
void ObjectsSetLinkedObjectId(Unit* object, std::uint32_t id)
{
    if (object && object->objectList)
        object->objectList->linkedId = id;
}

std::uint32_t ObjectsGetLinkedObjectId(Unit* object)
{
    return object && object->objectList ? object->objectList->linkedId : OBJECT_NO_ID;
}
