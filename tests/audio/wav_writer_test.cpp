#include "audio/wav_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <vector>

#include "audio/wav_file.h"
#include "support/scratch.h"

namespace pelko {
namespace {

using test::read_bytes;
using test::samples_of;
using test::ScratchFolder;
using test::u32_at;

TEST(WavWriter, HeaderForStereoFloat48kIsByteForByte) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  auto writer = WavWriter::create(path, 2, 48000);
  ASSERT_TRUE(writer) << writer.error();
  ASSERT_TRUE(writer->finish());

  // clang-format off
  const std::vector<std::uint8_t> expected = {
      'R', 'I', 'F', 'F', 60, 0, 0, 0, 'W', 'A', 'V', 'E',  //
      'f', 'm', 't', ' ', 40, 0, 0, 0,                       //
      0xFE, 0xFF,                                            // extensible
      2, 0,                                                  // channels
      0x80, 0xBB, 0x00, 0x00,                                // 48,000 Hz
      0x00, 0xDC, 0x05, 0x00,                                // 384,000 bytes per second
      8, 0,                                                  // block alignment
      32, 0,                                                 // bits per sample
      22, 0,                                                 // extension size
      32, 0,                                                 // valid bits
      3, 0, 0, 0,                                            // channel mask
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,
      'd', 'a', 't', 'a', 0, 0, 0, 0};
  // clang-format on
  EXPECT_EQ(read_bytes(path), expected);
}

TEST(WavWriter, ChannelMaskAndRatesFollowTheChannelCount) {
  struct Case {
    std::uint16_t channels;
    std::uint32_t mask;
  };
  for (auto [channels, mask] : {Case{1, 1}, Case{6, 0x3F}, Case{18, 0x3FFFF}, Case{20, 0x3FFFF}}) {
    ScratchFolder folder;
    auto writer = WavWriter::create(folder.path() / "a.wav", channels, 44100);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->finish());
    auto bytes = read_bytes(folder.path() / "a.wav");
    EXPECT_EQ(test::u16_at(bytes, 22), channels);
    EXPECT_EQ(u32_at(bytes, 28), 44100u * channels * 4) << channels;
    EXPECT_EQ(test::u16_at(bytes, 32), channels * 4) << channels;
    EXPECT_EQ(u32_at(bytes, 40), mask) << channels;
  }
}

TEST(WavWriter, SizesDescribeTheSamplesAcrossManyBufferFlushes) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  auto writer = WavWriter::create(path, 2, 48000);
  ASSERT_TRUE(writer);
  // Far more than the 8 KiB buffer, in pieces that do not line up with it.
  std::vector<float> samples;
  for (int i = 0; i < 10'001 * 2; ++i) samples.push_back(static_cast<float>(i) / 32768.0f);
  for (std::size_t at = 0; at < samples.size(); at += 998) {
    std::size_t n = std::min<std::size_t>(998, samples.size() - at);
    ASSERT_TRUE(writer->write_samples({samples.data() + at, n}));
  }
  ASSERT_TRUE(writer->finish());

  auto bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 68u + samples.size() * 4);
  EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(u32_at(bytes, 64), samples.size() * 4);
  EXPECT_EQ(samples_of(bytes), samples);
}

TEST(WavWriter, StopsAtItsLimitAndKeepsTheSizesTrue) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  auto writer = WavWriter::create(path, 2, 48000, /*max_data_bytes=*/24);  // three frames
  ASSERT_TRUE(writer);
  std::vector<float> samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_TRUE(writer->write_samples(samples));
  EXPECT_TRUE(writer->write_samples(samples));
  ASSERT_TRUE(writer->finish());

  auto bytes = read_bytes(path);
  EXPECT_EQ(bytes.size(), 68u + 24);
  EXPECT_EQ(u32_at(bytes, 4), 60u + 24);
  EXPECT_EQ(u32_at(bytes, 64), 24u);
  EXPECT_EQ(samples_of(bytes), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(WavWriter, FormatLimitFitsTheThirtyTwoBitSizesOnWholeFrames) {
  for (std::uint16_t channels : {1, 2, 6}) {
    std::uint64_t limit = max_wav_data_bytes(channels);
    EXPECT_LE(limit + 60, 0xFFFFFFFFull) << channels;
    EXPECT_GT(limit + 60 + channels * 4, 0xFFFFFFFFull) << channels;
    EXPECT_EQ(limit % (channels * 4), 0u) << channels;
  }
}

TEST(WavWriter, PartialFrameIsReportedWhenFinishing) {
  ScratchFolder folder;
  auto writer = WavWriter::create(folder.path() / "a.wav", 2, 48000);
  ASSERT_TRUE(writer);
  std::vector<float> samples = {0.5f, 0.25f, 0.125f};
  ASSERT_TRUE(writer->write_samples(samples));
  auto finished = writer->finish();
  EXPECT_FALSE(finished);
  // The sizes still say what the file holds.
  auto bytes = read_bytes(folder.path() / "a.wav");
  EXPECT_EQ(u32_at(bytes, 64), 12u);
}

TEST(WavWriter, CreationFailureGivesTheSystemText) {
  ScratchFolder folder;
  auto writer = WavWriter::create(folder.path() / "missing" / "a.wav", 2, 48000);
  ASSERT_FALSE(writer);
  EXPECT_EQ(writer.error(), "No such file or directory (os error 2)");
}

TEST(WavWriter, CreateTruncatesAnExistingFile) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  std::filesystem::create_directories(folder.path());
  { std::ofstream(path) << std::string(1000, 'x'); }
  auto writer = WavWriter::create(path, 1, 8000);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->finish());
  EXPECT_EQ(std::filesystem::file_size(path), 68u);
}

// A writer that never finishes (the program was killed) leaves whatever its last size update said.
TEST(WavWriter, SizesWrittenMidwayDescribeTheWholeFramesSoFarAndTheFileStaysOpen) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  auto writer = WavWriter::create(path, 2, 48000);
  ASSERT_TRUE(writer);
  // Three whole frames and half of a fourth: the sizes stop at the whole ones.
  std::vector<float> samples = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(writer->write_samples(samples));
  ASSERT_TRUE(writer->write_sizes());
  auto bytes = read_bytes(path);
  EXPECT_EQ(bytes.size(), 68u + 28);
  EXPECT_EQ(u32_at(bytes, 4), 60u + 24);
  EXPECT_EQ(u32_at(bytes, 64), 24u);

  // Writing goes on after the update, and the finish still has the last word.
  ASSERT_TRUE(writer->write_samples(std::vector<float>{8, 9, 10}));
  ASSERT_TRUE(writer->finish());
  bytes = read_bytes(path);
  EXPECT_EQ(u32_at(bytes, 64), 40u);
  EXPECT_EQ(samples_of(bytes), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(WavWriter, RepairSetsTheSizesOfACutOffFileToItsWholeFrames) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  {
    auto writer = WavWriter::create(path, 2, 48000);
    ASSERT_TRUE(writer);
    std::vector<float> samples(4001, 0.25f);  // 2000 frames and a half
    ASSERT_TRUE(writer->write_samples(samples));
    ASSERT_TRUE(writer->write_sizes());
  }  // never finished

  // A kill between two updates: more samples in the file than its sizes say.
  {
    std::ofstream more(path, std::ios::binary | std::ios::app);
    std::vector<float> tail(7, 0.5f);
    more.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size() * 4));
  }
  auto repaired = repair_wav_sizes(path);
  ASSERT_TRUE(repaired) << repaired.error();
  EXPECT_TRUE(repaired->repaired);
  EXPECT_EQ(repaired->channels, 2);
  EXPECT_EQ(repaired->sample_rate, 48000u);
  EXPECT_DOUBLE_EQ(repaired->duration_ms(), 2004 * 1000.0 / 48000);
  auto bytes = read_bytes(path);
  // 4008 samples on disk: 2004 whole frames.
  EXPECT_EQ(u32_at(bytes, 64), 2004u * 8);
  EXPECT_EQ(u32_at(bytes, 4), 60u + 2004 * 8);

  auto again = repair_wav_sizes(path);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->repaired) << "a file whose sizes are right is left alone";
  EXPECT_EQ(again->data_bytes, 2004u * 8);
}

TEST(WavWriter, RepairCutsAPartFrameSoTheRiffSizeEndsWhereTheFileEnds) {
  ScratchFolder folder;
  auto path = folder.path() / "a.wav";
  {
    auto writer = WavWriter::create(path, 2, 48000);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write_samples(std::vector<float>(4000, 0.25f)));
    ASSERT_TRUE(writer->write_sizes());
  }  // never finished
  // The kill came in the middle of a frame: one sample of its two on disk.
  {
    std::ofstream more(path, std::ios::binary | std::ios::app);
    float half = 0.5f;
    more.write(reinterpret_cast<const char*>(&half), sizeof half);
  }
  auto repaired = repair_wav_sizes(path);
  ASSERT_TRUE(repaired) << repaired.error();
  EXPECT_TRUE(repaired->repaired);
  auto bytes = read_bytes(path);
  EXPECT_EQ(bytes.size(), 68u + 2000 * 8);
  EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(u32_at(bytes, 64), 2000u * 8);
  auto again = repair_wav_sizes(path);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->repaired);
}

TEST(WavWriter, RepairRefusesWhatIsNoRecordingsWavFile) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.path());
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"short.wav", std::string("RIFF\0\0\0\0WAVE", 12)},
      {"text.wav", std::string(100, 'x')},
  };
  for (const auto& c : cases) {
    { std::ofstream(folder.path() / c.name, std::ios::binary) << c.content; }
    EXPECT_FALSE(repair_wav_sizes(folder.path() / c.name)) << c.name;
    EXPECT_EQ(std::filesystem::file_size(folder.path() / c.name), c.content.size()) << c.name;
  }
  EXPECT_FALSE(repair_wav_sizes(folder.path() / "missing.wav"));
}

}  // namespace
}  // namespace pelko
