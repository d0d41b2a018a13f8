#pragma once

#include <cstdint>
#include <vector>

// The table every running copy shares: how many copies may run, how many are
// registered, and their process ids in order of registration. Native 32-bit
// unsigned integers, no padding; every copy reads and writes this layout.
inline constexpr std::uint32_t kInstanceSlots = 1000;

struct InstanceBlock {
    std::uint32_t maximumAllowed;
    std::uint32_t count;
    std::uint32_t processIds[kInstanceSlots];
};
static_assert(sizeof(InstanceBlock) == 4008, "the shared table is 4008 bytes");

// The operations on the table, each done under the instance-list mutex. A
// count above the number of slots (a table damaged by someone else) is never
// followed past the last slot.

// The creator's start: one copy allowed, nobody registered.
void InitialiseInstanceBlock(InstanceBlock& block);

// Appends the id; false (and no change) when the table is full.
bool RegisterInstance(InstanceBlock& block, std::uint32_t processId);

// Removes the first slot holding the id, moving the later ones down and
// zeroing the freed slot; false when the id is not there.
bool RemoveInstance(InstanceBlock& block, std::uint32_t processId);

// Whether the calling copy must end: it is not among the first
// maximumAllowed registered ids (or not registered at all). Deciding by
// position rather than by count keeps one copy running when several start
// at the same moment.
bool IsInstanceLimitExceeded(const InstanceBlock& block, std::uint32_t self);

// The earliest registered copy other than the caller, or 0 when there is
// none: slot 0 unless it holds the caller, then slot 1 when it is in use.
std::uint32_t ActivationTarget(const InstanceBlock& block, std::uint32_t self);

// The copies that registered before the caller, earliest first (all of them
// when the caller is not in the table).
std::vector<std::uint32_t> EarlierInstances(const InstanceBlock& block, std::uint32_t self);
