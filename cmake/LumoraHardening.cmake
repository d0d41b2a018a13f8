# One optimised build serves the tests and the package, so it carries what
# Debian gives a package of the system (dpkg-buildflags, hardening=+all), at
# Debian's -O2 rather than CMake's -O3 for Release.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
# Fortified library calls need the optimiser, and would hide calls from the
# sanitizers' own checks.
if(NOT LUMORA_SANITIZE AND NOT LUMORA_SANITIZE_THREAD)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

# Every symbol is bound at load (full RELRO): the relocation table turns
# read-only, and no first call of a function pays the lazy resolver.
add_link_options(LINKER:-z,relro LINKER:-z,now)
