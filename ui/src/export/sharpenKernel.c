// The sharpen pass's sums for the composing workers, in WebAssembly with SIMD: each pixel is
// pushed away from the 1-2-1 blur of its 3 x 3 neighbourhood by amount x 2, faded in over the first
// 1.5/255 of local contrast and kept inside the neighbourhood's range, as the page's shader does.
// In plain script the same sums took about 150 ms a 2232 x 1256 frame; here about 14 ms.
//
// Built by ui/scripts/sharpen-kernel.mjs into sharpenKernel.wasm.ts; rebuild after any change.
#include <stdint.h>
#include <wasm_simd128.h>

#define MAX_WIDTH 8192
#define PAD 4  // one pixel each side: the edges repeat, as the texture's clamp does

// One row of column sums (top + 2 x middle + bottom) and column ranges, a byte each.
static int16_t sums[MAX_WIDTH * 4 + 2 * PAD + 16];
static uint8_t lows[MAX_WIDTH * 4 + 2 * PAD + 16];
static uint8_t highs[MAX_WIDTH * 4 + 2 * PAD + 16];

static inline v128_t blur_at(const int16_t* vs) {
  return wasm_i16x8_add(wasm_i16x8_add(wasm_v128_load(vs - 4), wasm_v128_load(vs + 4)), wasm_i16x8_shl(wasm_v128_load(vs), 1));
}

// `src` (4 bytes a pixel, rows packed; R, G, B or, where `bgr`, B, G, R) sharpened into `dst` as
// opaque RGBA. Both may be read or written up to 16 bytes past their end. 0 where the width is
// beyond the kernel's rows.
__attribute__((export_name("sharpen"))) int sharpen(const uint8_t* src, uint8_t* dst, int width, int height,
                                                    float amount, int bgr) {
  if (width < 1 || width > MAX_WIDTH || height < 1) return 0;
  const float shader = (amount < 0 ? 0 : amount > 1 ? 1 : amount) * 2.0f;
  const int row = width * 4;
  int16_t* vs = sums + PAD;
  uint8_t* vl = lows + PAD;
  uint8_t* vh = highs + PAD;
  // The gate's end in the sums' units: contrast x 255 x 16.
  const v128_t inv_gate = wasm_f32x4_splat(1.0f / (0.006f * 255.0f * 16.0f));
  const v128_t one = wasm_f32x4_splat(1.0f), two = wasm_f32x4_splat(2.0f), three = wasm_f32x4_splat(3.0f);
  // amount x gate over 16 (the sums are 16 x the blur), in Q15.
  const v128_t scale = wasm_f32x4_splat(shader / 16.0f * 32768.0f);
  const v128_t opaque = wasm_i32x4_splat((int32_t)0xff000000u);
  for (int y = 0; y < height; y++) {
    const uint8_t* up = src + (y > 0 ? y - 1 : 0) * row;
    const uint8_t* mid = src + y * row;
    const uint8_t* down = src + (y < height - 1 ? y + 1 : y) * row;
    for (int o = 0; o < row; o += 16) {
      v128_t u = wasm_v128_load(up + o), m = wasm_v128_load(mid + o), d = wasm_v128_load(down + o);
      wasm_v128_store(vl + o, wasm_u8x16_min(wasm_u8x16_min(u, m), d));
      wasm_v128_store(vh + o, wasm_u8x16_max(wasm_u8x16_max(u, m), d));
      wasm_v128_store(vs + o, wasm_i16x8_add(wasm_i16x8_add(wasm_u16x8_extend_low_u8x16(u), wasm_u16x8_extend_low_u8x16(d)),
                                             wasm_i16x8_shl(wasm_u16x8_extend_low_u8x16(m), 1)));
      wasm_v128_store(vs + o + 8,
                      wasm_i16x8_add(wasm_i16x8_add(wasm_u16x8_extend_high_u8x16(u), wasm_u16x8_extend_high_u8x16(d)),
                                     wasm_i16x8_shl(wasm_u16x8_extend_high_u8x16(m), 1)));
    }
    for (int k = 0; k < PAD; k++) {
      vs[k - PAD] = vs[k];
      vl[k - PAD] = vl[k];
      vh[k - PAD] = vh[k];
      vs[row + k] = vs[row - PAD + k];
      vl[row + k] = vl[row - PAD + k];
      vh[row + k] = vh[row - PAD + k];
    }
    uint8_t* out = dst + y * row;
    for (int o = 0; o < row; o += 16) {
      v128_t c0 = wasm_u16x8_load8x8(mid + o), c1 = wasm_u16x8_load8x8(mid + o + 8);
      // 16 x (centre - blur) a channel: whole numbers, so a flat pixel is exactly 0.
      v128_t d0 = wasm_i16x8_sub(wasm_i16x8_shl(c0, 4), blur_at(vs + o));
      v128_t d1 = wasm_i16x8_sub(wasm_i16x8_shl(c1, 4), blur_at(vs + o + 8));
      // Each pixel's contrast (its largest channel), then its factor.
      v128_t a0 = wasm_i16x8_abs(d0), a1 = wasm_i16x8_abs(d1);
      v128_t m0 = wasm_i16x8_max(a0, wasm_i16x8_max(wasm_i16x8_shuffle(a0, a0, 1, 0, 0, 0, 5, 0, 0, 0),
                                                    wasm_i16x8_shuffle(a0, a0, 2, 0, 0, 0, 6, 0, 0, 0)));
      v128_t m1 = wasm_i16x8_max(a1, wasm_i16x8_max(wasm_i16x8_shuffle(a1, a1, 1, 0, 0, 0, 5, 0, 0, 0),
                                                    wasm_i16x8_shuffle(a1, a1, 2, 0, 0, 0, 6, 0, 0, 0)));
      v128_t contrast = wasm_i16x8_shuffle(m0, m1, 0, 4, 8, 12, 0, 0, 0, 0);
      v128_t t = wasm_f32x4_min(
          one, wasm_f32x4_mul(wasm_f32x4_convert_i32x4(wasm_i32x4_extend_low_i16x8(contrast)), inv_gate));
      v128_t f =
          wasm_f32x4_mul(wasm_f32x4_mul(wasm_f32x4_mul(t, t), wasm_f32x4_sub(three, wasm_f32x4_mul(two, t))), scale);
      v128_t q = wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_nearest(f));
      q = wasm_i16x8_narrow_i32x4(q, q);
      v128_t r0 = wasm_i16x8_add(c0, wasm_i16x8_q15mulr_sat(d0, wasm_i16x8_shuffle(q, q, 0, 0, 0, 0, 1, 1, 1, 1)));
      v128_t r1 = wasm_i16x8_add(c1, wasm_i16x8_q15mulr_sat(d1, wasm_i16x8_shuffle(q, q, 2, 2, 2, 2, 3, 3, 3, 3)));
      // Kept within the 3 x 3 range: no halos.
      v128_t lo = wasm_u8x16_min(wasm_u8x16_min(wasm_v128_load(vl + o - 4), wasm_v128_load(vl + o)),
                                 wasm_v128_load(vl + o + 4));
      v128_t hi = wasm_u8x16_max(wasm_u8x16_max(wasm_v128_load(vh + o - 4), wasm_v128_load(vh + o)),
                                 wasm_v128_load(vh + o + 4));
      v128_t bytes = wasm_u8x16_min(wasm_u8x16_max(wasm_u8x16_narrow_i16x8(r0, r1), lo), hi);
      if (bgr) bytes = wasm_i8x16_shuffle(bytes, bytes, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
      wasm_v128_store(out + o, wasm_v128_or(bytes, opaque));
    }
  }
  return 1;
}
