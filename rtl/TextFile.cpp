// The parts of text file reading and writing that are the same on every platform: splitting into
// lines, the read loop and the write buffer. The system side is in TextFilePosix.cpp and
// TextFileWin.cpp.
#include "rtl/TextFile.h"

#include <algorithm>
#include <cstring>

namespace rtl {

namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kEof = 26;

}  // namespace

std::size_t TextChunkSize(int bufferSize) {
  return static_cast<std::size_t>(bufferSize > 0 ? bufferSize : DefaultTextBufferSize);
}

bool ReadChunks(const TReadCall& read, std::size_t chunk, std::size_t capacity, bool bounded,
                TTextBuffer& result) {
  result.Size = 0;
  result.Data = std::make_unique_for_overwrite<char[]>(capacity);
  for (;;) {
    char probe[4096];
    char* into;
    std::size_t room;
    if (result.Size < capacity) {
      into = result.Data.get() + result.Size;
      room = std::min(chunk, capacity - result.Size);
    } else {
      // Full: look for more before growing, so a file read to its exact length is not copied.
      into = probe;
      room = std::min(chunk, sizeof probe);
    }
    const std::size_t got = read(into, room);
    if (got == 0) return true;
    if (into == probe && bounded) return false;
    if (into == probe) {
      capacity = std::max(capacity * 2, capacity + got + sizeof probe);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(grown.get(), result.Data.get(), result.Size);
      std::memcpy(grown.get() + result.Size, probe, got);
      result.Data = std::move(grown);
    }
    result.Size += got;
  }
}

bool TLineSplitter::Next(std::span<char>& line) {
  const std::size_t size = bytes_.size();
  if (ended_ || read_ >= size) return false;
  char* const base = bytes_.data();
  const std::size_t start = read_;
  if (base[start] == kEof) {
    ended_ = true;
    return false;
  }

  const void* lf = std::memchr(base + start, kLf, size - start);
  std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : size;
  read_ = lf ? end + 1 : size;

  if (const void* eof = std::memchr(base + start, kEof, end - start))
    end = static_cast<std::size_t>(static_cast<const char*>(eof) - base);

  // Every CR left in the line is either the CR of a CR LF or a lone one; both go.
  std::size_t out = start;
  if (const void* cr = std::memchr(base + start, kCr, end - start)) {
    out = static_cast<std::size_t>(static_cast<const char*>(cr) - base);
    for (std::size_t in = out; in < end; ++in)
      if (base[in] != kCr) base[out++] = base[in];
  } else {
    out = end;
  }
  line = std::span<char>(base + start, out - start);
  return true;
}

TTextFileWriter::TTextFileWriter(const std::string& fileName, int bufferSize)
    : target_(OpenTextFileTarget(fileName)), capacity_(TextChunkSize(bufferSize)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

TTextFileWriter::~TTextFileWriter() = default;

void TTextFileWriter::Write(std::string_view bytes) {
  if (bytes.empty()) return;  // an empty view may carry no address at all
  if (bytes.size() <= capacity_ - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  Flush();
  if (bytes.size() < capacity_) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  // Longer than the buffer: straight to the file.
  target_->Write(bytes.data(), bytes.size());
}

void TTextFileWriter::Flush() {
  if (used_ == 0) return;
  target_->Write(buffer_.get(), used_);
  used_ = 0;
}

void TTextFileWriter::Commit() {
  Flush();
  target_->Commit();
}

}  // namespace rtl
