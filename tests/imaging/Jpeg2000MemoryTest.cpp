// OpenJPEG's allocations of component samples land in our large buffers:
// the library's own calls reach our allocator, not its built-in one.
#include <openjpeg.h>

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

namespace {

struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

TEST(Jpeg2000Memory, LibrarySamplesComeFromLargeBuffers)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    // Each component: 1024 x 1024 samples of 4 bytes, 4 MiB, twice a huge page.
    opj_image_cmptparm_t parameters[3] = {};
    for (opj_image_cmptparm_t& p : parameters) {
        p.dx = p.dy = 1;
        p.w = p.h = 1024;
        p.prec = 8;
    }
    const std::unique_ptr<opj_image_t, ImageFree> image(opj_image_create(3, parameters, OPJ_CLRSPC_SRGB));
    ASSERT_TRUE(image);
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        ASSERT_NE(image->comps[c].data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image->comps[c].data) % kHugePage, 0u) << "component " << c;
    }
    // Small samples stay on the ordinary heap, still aligned as the library expects.
    void* small = opj_image_data_alloc(100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small) % 16, 0u);
    opj_image_data_free(small);
}

} // namespace
