#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pelko {

// A picture of 8-bit BGRA pixels, rows top to bottom, `stride` bytes apart. The alpha byte is not
// meaningful: screens have none, and the encoder ignores it. The pixels are borrowed: only for the
// call that hands them over, or, when `hold` is set, for as long as any copy of `hold` lives,
// during which their owner leaves them unchanged.
struct BgraFrame {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
  std::shared_ptr<const void> hold;
};

// Marks a buffer of pixels as lent out while the holds it gave live, so that its owner reuses it
// only once the last holder let go.
class PixelLoan {
 public:
  bool lent() const { return lent_->load(std::memory_order_acquire); }

  // A hold that keeps `memory` alive and the buffer lent until its last copy is gone.
  std::shared_ptr<const void> lend(std::shared_ptr<const void> memory) {
    lent_->store(true, std::memory_order_relaxed);
    const void* address = memory.get();
    return {address,
            [lent = lent_, memory = std::move(memory)](const void*) { lent->store(false, std::memory_order_release); }};
  }

 private:
  std::shared_ptr<std::atomic<bool>> lent_ = std::make_shared<std::atomic<bool>>(false);
};

// Buffers of pixels for frames that are held past the call that made them: each frame goes to a
// buffer no holder keeps, a new one only while all are held (as many as the holders keep at once).
class PixelBuffers {
 public:
  struct Lent {
    std::uint8_t* data = nullptr;
    std::shared_ptr<const void> hold;
  };

  // A buffer of `bytes` (its old content left in it) and the hold that lends it.
  Lent take(std::size_t bytes) {
    Buffer* free = nullptr;
    for (Buffer& buffer : buffers_) {
      if (!buffer.loan.lent()) {
        free = &buffer;
        break;
      }
    }
    if (free == nullptr) free = &buffers_.emplace_back();
    free->pixels->resize(bytes);
    return {free->pixels->data(), free->loan.lend(free->pixels)};
  }

 private:
  struct Buffer {
    std::shared_ptr<std::vector<std::uint8_t>> pixels = std::make_shared<std::vector<std::uint8_t>>();
    PixelLoan loan;
  };
  std::vector<Buffer> buffers_;
};

}  // namespace pelko
