// The small singly linked list the sound code keeps its samples in.
#pragma once

struct VrSoundList
{
    void* value;
    VrSoundList* next;
};

void VrSoundListPush(VrSoundList** head, void* value);
void VrSoundListAppend(VrSoundList** head, void* value);
// Unlinks and frees the first node holding value; nothing when absent.
void VrSoundListRemove(VrSoundList** head, void* value);
int VrSoundListContains(const VrSoundList* head, const void* value);
void VrSoundListClear(VrSoundList** head);
