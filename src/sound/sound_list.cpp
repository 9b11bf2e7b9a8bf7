// Nodes come from the utility library's allocator.
#include "sound/sound_list.h"

#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
// Keeps a singly linked list behind the caller's head pointer, so an empty list is a null head and
// needs no set-up. The list owns its nodes but not the values in them. It takes no lock, so
// callers sharing a list must hold their own.
VrSoundList* sNewNode(void* value)
{
    auto* node = static_cast<VrSoundList*>(MEM_ALLOC(sizeof(VrSoundList), 0));
    MX_CHECK(node);
    node->value = value;
    node->next = nullptr;
    return node;
}
} // namespace

void VrSoundListPush(VrSoundList** head, void* value)
{
    VrSoundList* node = sNewNode(value);
    node->next = *head;
    *head = node;
}

void VrSoundListAppend(VrSoundList** head, void* value)
{
    VrSoundList** at = head;
    while (*at)
        at = &(*at)->next;
    *at = sNewNode(value);
}

void VrSoundListRemove(VrSoundList** head, void* value)
{
    // Walks the links, not the nodes, so the head is unlinked like any other node.
    for (VrSoundList** at = head; *at; at = &(*at)->next)
        if ((*at)->value == value)
        {
            VrSoundList* node = *at;
            *at = node->next;
            MEM_FREE(node);
            return;
        }
}

int VrSoundListContains(const VrSoundList* head, const void* value)
{
    for (; head; head = head->next)
        if (head->value == value)
            return 1;
    return 0;
}

void VrSoundListClear(VrSoundList** head)
{
    while (*head)
    {
        VrSoundList* node = *head;
        *head = node->next;
        MEM_FREE(node);
    }
}
