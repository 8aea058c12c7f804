// The screen's BGRA to the encoder's YUV: plain loops in 32-bit integers that the compiler turns
// into vector code, and on processors with AVX2 loops of our own that give the same bytes with
// 16-bit multiplies (the compiler's 32-bit ones cost twice as much, its 2 x 2 sums more still).
#include "platform/ffmpeg/bgra_to_i420.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PELKO_AVX2_ROWS 1
#endif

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

#ifdef PELKO_AVX2_ROWS

// Pixels per step of the vector loops: 32 luma samples, or 16 chroma samples from two rows.
constexpr std::uint32_t kStep = 32;

// In each 32-bit pixel: blue and red as two 16-bit words, green as a word of its own.
__attribute__((target("avx2"))) inline __m256i blue_red(__m256i pixels) {
  return _mm256_and_si256(pixels, _mm256_set1_epi32(0xFF00FF));
}
__attribute__((target("avx2"))) inline __m256i green(__m256i pixels) {
  return _mm256_and_si256(_mm256_srli_epi32(pixels, 8), _mm256_set1_epi32(0xFF));
}

// Eight luma samples as 32-bit words, the same sums as luma_row's. Green's coefficient is too
// large for a signed 16-bit word: green goes into both words, times half of it.
__attribute__((target("avx2"))) inline __m256i luma8(const std::uint32_t* pixels) {
  __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  __m256i g = green(p);
  __m256i sum = _mm256_add_epi32(
      _mm256_madd_epi16(blue_red(p), _mm256_set1_epi32(kYr << 16 | kYb)),
      _mm256_madd_epi16(_mm256_or_si256(g, _mm256_slli_epi32(g, 16)), _mm256_set1_epi32((kYg / 2) << 16 | (kYg / 2))));
  return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32((16 << 16) + (1 << 15))), 16);
}

// 32-bit words of two vectors to bytes in order; each value already in 0–255.
__attribute__((target("avx2"))) inline __m256i pack_words(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0b11011000);
}

__attribute__((target("avx2"))) void luma_row_avx2(const std::uint32_t* __restrict pixels, std::uint8_t* __restrict out,
                                                   std::uint32_t width) {
  std::uint32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    __m256i low = pack_words(luma8(pixels + x), luma8(pixels + x + 8));
    __m256i high = pack_words(luma8(pixels + x + 16), luma8(pixels + x + 24));
    __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0b11011000);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
  }
  luma_row(pixels + x, out + x, width - x);
}

// Sums of eight 2 x 2 blocks as in chroma_row: blue and red side by side, and green.
struct BlockSums {
  __m256i blue_red;
  __m256i green;
};

__attribute__((target("avx2"))) inline BlockSums block_sums8(const std::uint32_t* top, const std::uint32_t* bottom) {
  __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
  __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 8));
  __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
  __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 8));
  // Down the columns, then across each pair; hadd works in 128-bit halves, put back in order.
  __m256i br =
      _mm256_hadd_epi32(_mm256_add_epi32(blue_red(t0), blue_red(b0)), _mm256_add_epi32(blue_red(t1), blue_red(b1)));
  __m256i g = _mm256_hadd_epi32(_mm256_add_epi32(green(t0), green(b0)), _mm256_add_epi32(green(t1), green(b1)));
  return {_mm256_permute4x64_epi64(br, 0b11011000), _mm256_permute4x64_epi64(g, 0b11011000)};
}

__attribute__((target("avx2"))) inline __m256i chroma8(const BlockSums& sums, std::int32_t kr, std::int32_t kg,
                                                       std::int32_t kb) {
  __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(sums.blue_red, _mm256_set1_epi32(kr * 65536 | (kb & 0xFFFF))),
                                 _mm256_madd_epi16(sums.green, _mm256_set1_epi32(kg & 0xFFFF)));
  return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32((128 << 18) + (1 << 17))), 18);
}

__attribute__((target("avx2"))) void chroma_row_avx2(const std::uint32_t* __restrict top,
                                                     const std::uint32_t* __restrict bottom, std::uint8_t* __restrict u,
                                                     std::uint8_t* __restrict v, std::uint32_t half_width) {
  std::uint32_t x = 0;
  for (; x + kStep / 2 <= half_width; x += kStep / 2) {
    BlockSums first = block_sums8(top + 2 * x, bottom + 2 * x);
    BlockSums second = block_sums8(top + 2 * x + 16, bottom + 2 * x + 16);
    __m256i us = pack_words(chroma8(first, kUr, kUg, kUb), chroma8(second, kUr, kUg, kUb));
    __m256i vs = pack_words(chroma8(first, kVr, kVg, kVb), chroma8(second, kVr, kVg, kVb));
    // Sixteen bytes of each, in the low and high 64 bits of each half: gathered into the low half.
    __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(us, vs), 0b11011000);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), _mm256_extracti128_si256(bytes, 1));
  }
  chroma_row(top + 2 * x, bottom + 2 * x, u + x, v + x, half_width - x);
}

#endif

}  // namespace

void bgra_to_i420(const std::uint8_t* bgra, std::size_t stride, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* const planes[3], const int strides[3]) {
#ifdef PELKO_AVX2_ROWS
  static const bool avx2 = __builtin_cpu_supports("avx2");
  auto* luma = avx2 ? luma_row_avx2 : luma_row;
  auto* chroma = avx2 ? chroma_row_avx2 : chroma_row;
#else
  auto* luma = luma_row;
  auto* chroma = chroma_row;
#endif
  for (std::uint32_t y = 0; y < height; y += 2) {
    // Rows of 32-bit words, as every X image and every frame the recorder makes has.
    const auto* top = reinterpret_cast<const std::uint32_t*>(bgra + y * stride);
    const auto* bottom = reinterpret_cast<const std::uint32_t*>(bgra + (y + 1) * stride);
    luma(top, planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0], width);
    luma(bottom, planes[0] + static_cast<std::ptrdiff_t>(y + 1) * strides[0], width);
    chroma(top, bottom, planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1],
           planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2], width / 2);
  }
}

}  // namespace pelko
