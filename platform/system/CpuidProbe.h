#pragma once

#include <cstdint>
#include <memory>

// The processor identification instruction behind an interface, so the
// identification logic can be fed recorded register values.
namespace platform {

struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;

    friend bool operator==(const CpuidRegisters&, const CpuidRegisters&) = default;
};

class CpuidProbe {
public:
    virtual ~CpuidProbe() = default;
    // Executes the instruction for one leaf. False when the processor has
    // no such instruction (not x86, or a 32-bit part without it); registers
    // is then left untouched. Nothing guards against a fault: where the
    // instruction exists it does not fault, whatever the leaf.
    virtual bool execute(std::uint32_t leaf, CpuidRegisters& registers) = 0;
};

// Executes the real instruction on x86 and x86-64; elsewhere every probe fails.
std::unique_ptr<CpuidProbe> systemCpuidProbe();

} // namespace platform
