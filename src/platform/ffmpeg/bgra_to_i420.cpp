// The screen's BGRA to the encoder's YUV: plain loops in 32-bit integers that the compiler turns
// into vector code, built once more for AVX2 and picked when the processor has it. About half the
// time swscale takes on a 1080p frame, most of what is left being the reading of the frame.
#include "platform/ffmpeg/bgra_to_i420.h"

#include <cstring>

namespace pelko {

namespace {

// BT.709 in limited range (16–235 for Y, 16–240 for U and V), scaled by 2^16: the full-range
// coefficients times 219/255 (Y) or 224/255 (U, V). Each chroma row sums to zero, so grey stays
// at 128.
constexpr std::int32_t kYr = 11966, kYg = 40254, kYb = 4064;
constexpr std::int32_t kUr = -6596, kUg = -22188, kUb = 28784;
constexpr std::int32_t kVr = 28784, kVg = -26145, kVb = -2639;

#if defined(__x86_64__) && defined(__GNUC__)
#define PELKO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PELKO_VECTOR_CLONES
#endif

PELKO_VECTOR_CLONES
void luma_row(const std::uint32_t* __restrict pixels, std::uint8_t* __restrict out, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    std::uint32_t p = pixels[x];
    std::int32_t b = static_cast<std::int32_t>(p & 0xFF);
    std::int32_t g = static_cast<std::int32_t>((p >> 8) & 0xFF);
    std::int32_t r = static_cast<std::int32_t>((p >> 16) & 0xFF);
    out[x] = static_cast<std::uint8_t>((kYr * r + kYg * g + kYb * b + (16 << 16) + (1 << 15)) >> 16);
  }
}

// One row of U and V from two rows of pixels.
PELKO_VECTOR_CLONES
void chroma_row(const std::uint32_t* __restrict top, const std::uint32_t* __restrict bottom, std::uint8_t* __restrict u,
                std::uint8_t* __restrict v, std::uint32_t half_width) {
  for (std::uint32_t x = 0; x < half_width; ++x) {
    std::uint32_t a = top[2 * x];
    std::uint32_t c = top[2 * x + 1];
    std::uint32_t d = bottom[2 * x];
    std::uint32_t e = bottom[2 * x + 1];
    // Blue and red side by side in one word, green alone: four pixels add up without carries.
    std::uint32_t br = (a & 0xFF00FF) + (c & 0xFF00FF) + (d & 0xFF00FF) + (e & 0xFF00FF);
    std::uint32_t gg = ((a >> 8) & 0xFF) + ((c >> 8) & 0xFF) + ((d >> 8) & 0xFF) + ((e >> 8) & 0xFF);
    std::int32_t b = static_cast<std::int32_t>(br & 0xFFFF);
    std::int32_t r = static_cast<std::int32_t>(br >> 16);
    std::int32_t g = static_cast<std::int32_t>(gg);
    // Sums of four: two more bits to shift off.
    u[x] = static_cast<std::uint8_t>((kUr * r + kUg * g + kUb * b + (128 << 18) + (1 << 17)) >> 18);
    v[x] = static_cast<std::uint8_t>((kVr * r + kVg * g + kVb * b + (128 << 18) + (1 << 17)) >> 18);
  }
}

}  // namespace

void bgra_to_i420(const std::uint8_t* bgra, std::size_t stride, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* const planes[3], const int strides[3]) {
  for (std::uint32_t y = 0; y < height; y += 2) {
    // Rows of 32-bit words, as every X image and every frame the recorder makes has.
    const auto* top = reinterpret_cast<const std::uint32_t*>(bgra + y * stride);
    const auto* bottom = reinterpret_cast<const std::uint32_t*>(bgra + (y + 1) * stride);
    luma_row(top, planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0], width);
    luma_row(bottom, planes[0] + static_cast<std::ptrdiff_t>(y + 1) * strides[0], width);
    chroma_row(top, bottom, planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1],
               planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2], width / 2);
  }
}

}  // namespace pelko
