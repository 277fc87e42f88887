// Fuzzes the decoders through the archive reader: the input is an entry's compressed
// data, wrapped in a valid archive whose entry names the method and carries the CRC-32 of
// what a reference decoder makes of the data, so that fuzzed streams get past the
// checksum to the UTF-8 check. Input: the method (first byte), how the declared size
// relates to the reference's (second byte), then the entry's data. Whatever the reference
// decodes whole, within its bound, the reader must give back byte for byte.
#include <bzlib.h>
#include <zlib.h>
#define ZSTD_STATIC_LINKING_ONLY  // NOLINT(readability-identifier-naming): ZSTD_decompressBound
#include <zstd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/text_sink.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "test_support/memory_file.h"
#include "test_support/zip_writer.h"
#include "zip/archive.h"

namespace {

using fuzz::require;

// The reference gives up past this much output; the reader is still run.
constexpr std::size_t reference_bound = std::size_t{1} << 20;

constexpr std::array<std::uint16_t, 4> methods = {0, 8, 12, 93};

// The output of a reference decoder comes a chunk at a time, so that a short stream costs
// no large buffer.
std::array<char, std::size_t{64} * 1024> chunk;

std::optional<std::string> inflate_reference(std::string_view data) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK && out.size() <= reference_bound) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk.data(), chunk.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END || out.size() > reference_bound) return std::nullopt;
  return out;
}

std::optional<std::string> bunzip_reference(std::string_view data) {
  bz_stream stream{};
  // The small mode: half the memory, the same output.
  if (BZ2_bzDecompressInit(&stream, 0, 1) != BZ_OK) return std::nullopt;
  stream.next_in = const_cast<char*>(data.data());
  stream.avail_in = static_cast<unsigned>(data.size());
  std::string out;
  int status = BZ_OK;
  // Until the stream ends, fails, passes the bound or makes no more progress.
  for (bool progress = true; status == BZ_OK && progress && out.size() <= reference_bound;) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<unsigned>(chunk.size());
    const unsigned input_before = stream.avail_in;
    status = BZ2_bzDecompress(&stream);
    const std::size_t made = chunk.size() - stream.avail_out;
    out.append(chunk.data(), made);
    progress = made > 0 || stream.avail_in < input_before;
  }
  BZ2_bzDecompressEnd(&stream);
  if (status != BZ_STREAM_END || out.size() > reference_bound) return std::nullopt;
  return out;
}

// Zstandard frames and skippable frames (RFC 8878) back to back up to the end; the
// formats before the standard, which libzstd also knows, are refused.
std::optional<std::string> unzstd_reference(std::string_view data) {
  if (data.empty()) return std::nullopt;
  for (std::size_t at = 0; at < data.size();) {
    if (data.size() - at < 4) return std::nullopt;
    const auto byte = [&](std::size_t i) {
      return std::uint32_t{static_cast<unsigned char>(data[at + i])};
    };
    const std::uint32_t magic = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
    if (magic != 0xFD2FB528 && (magic & 0xFFFFFFF0) != 0x184D2A50) return std::nullopt;
    const std::size_t frame = ZSTD_findFrameCompressedSize(data.data() + at, data.size() - at);
    if (ZSTD_isError(frame)) return std::nullopt;
    at += frame;
  }
  // Decoded in one call, which needs no window buffer: a streaming context allocates one
  // as large as each frame's window, which cost most of the target's time.
  const unsigned long long bound = ZSTD_decompressBound(data.data(), data.size());
  if (bound == ZSTD_CONTENTSIZE_ERROR || bound > reference_bound) return std::nullopt;
  static ZSTD_DCtx* const context = ZSTD_createDCtx();
  std::string out(static_cast<std::size_t>(bound), '\0');
  const std::size_t made =
      ZSTD_decompressDCtx(context, out.data(), out.size(), data.data(), data.size());
  if (ZSTD_isError(made)) return std::nullopt;
  out.resize(made);
  return out;
}

std::optional<std::string> reference(std::uint16_t method, std::string_view data) {
  switch (method) {
    case 0:
      return std::string(data);
    case 8:
      return inflate_reference(data);
    case 12:
      return bunzip_reference(data);
    default:
      return unzstd_reference(data);
  }
}

// The size the entry declares: the decoded size, or less (the buffer must grow; a
// Zstandard entry is decoded again), none, or more.
std::uint64_t declared_size(std::uint8_t mode, std::size_t decoded) {
  switch (mode % 4) {
    case 0:
      return decoded;
    case 1:
      return decoded / 2;
    case 2:
      return 0;
    default:
      return std::uint64_t{decoded} * 2 + mode;
  }
}

std::uint32_t crc_of(std::string_view text) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint16_t method = methods[data[0] % methods.size()];
  const std::uint8_t size_mode = data[1];
  const std::string_view stream = fuzz::as_text(data + 2, size - 2);
  const std::optional<std::string> expected = reference(method, stream);

  zip_writer::Entry entry;
  entry.name = "entry.txt";
  entry.method = method;
  entry.data = std::string(stream);
  entry.compressed_size = stream.size();
  entry.uncompressed_size = declared_size(size_mode, expected ? expected->size() : stream.size());
  entry.crc32 = expected ? crc_of(*expected) : 0;
  zip_writer::Archive archive;
  archive.entries.push_back(std::move(entry));

  auto opened = zip::Archive::open(test_support::memory_file(zip_writer::build(archive)));
  require(opened.has_value(), "a valid archive around the entry did not open");
  auto reader = opened->open_entry("entry.txt");
  require(reader.has_value(), "the only entry was not found");
  auto text = std::move(*reader).read_text();
  if (text) {
    require(base::is_valid_utf8(text->view()), "an entry read as text is not UTF-8");
    if (expected) require(text->view() == *expected, "the reader and the reference differ");
    return 0;
  }
  const std::string rendered = fuzz::check_rendering(text.error());
  require(!rendered.empty() && base::is_valid_utf8(rendered), "error text empty or not UTF-8");
  require(!expected || !base::is_valid_utf8(*expected),
          "the reference decoded UTF-8 text that the reader refused");
  return 0;
}
