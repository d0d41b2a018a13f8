#include "platform/system/CpuidProbe.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {
namespace {

#if defined(__i386__) || defined(__x86_64__)

class X86CpuidProbe final : public CpuidProbe {
public:
    bool execute(std::uint32_t leaf, CpuidRegisters& registers) override
    {
        // On 32-bit x86 the instruction may be missing (pre-Pentium parts);
        // the compiler's helper tests the ID flag for us and answers 0 then.
        if (__get_cpuid_max(0, nullptr) == 0)
            return false;
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        // Executed as asked, even above the highest leaf: callers check the
        // leaf ranges themselves, as the processor expects.
        __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
        registers = {eax, ebx, ecx, edx};
        return true;
    }
};

#else

class MissingCpuidProbe final : public CpuidProbe {
public:
    bool execute(std::uint32_t, CpuidRegisters&) override { return false; }
};

#endif

} // namespace

std::unique_ptr<CpuidProbe> systemCpuidProbe()
{
#if defined(__i386__) || defined(__x86_64__)
    return std::make_unique<X86CpuidProbe>();
#else
    return std::make_unique<MissingCpuidProbe>();
#endif
}

} // namespace platform
