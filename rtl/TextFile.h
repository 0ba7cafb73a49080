// Text files as the INI documents and catalogues use them: read whole into one buffer and split
// into lines in place; written through a fixed buffer into a new file that replaces the target
// in one step.
//
// Reading rules: a line ends at LF or CR LF (neither belongs to the line); a CR not followed by
// LF is dropped; a byte 26 at the start of a line ends the input; a byte 26 inside a line ends
// that line's text and the rest of the physical line is skipped. Lines have no length limit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace rtl {

// Buffer size used when a caller asks for none (0 or less).
inline constexpr int DefaultTextBufferSize = 128;
// The bytes moved per read or write for a buffer size as a caller gives it.
std::size_t TextChunkSize(int bufferSize);

// The bytes of a whole file in one heap block. Moving it keeps the block where it is, so views
// into it stay valid.
struct TTextBuffer {
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
};

// Gives how many bytes it put at into (at most room; 0 at the end of the input), or throws.
using TReadCall = std::function<std::size_t(char* into, std::size_t room)>;

// The read loop of the platforms' ReadTextFile: reads chunks of at most chunk bytes through read
// into result, first sized to capacity. Unbounded, it reads to the end of the input, growing as
// needed. Bounded, it reads at most capacity bytes and answers false when there was more.
bool ReadChunks(const TReadCall& read, std::size_t chunk, std::size_t capacity, bool bounded,
                TTextBuffer& result);

// Reads the whole file through chunks of bufferSize bytes (0 or less: DefaultTextBufferSize).
// Throws EInOutError naming the file when it cannot be opened or read (a folder included); the file
// is closed on every path.
TTextBuffer ReadTextFile(const std::string& fileName, int bufferSize);

// Splits a buffer into lines by the reading rules, in place: where a CR is taken out, the rest of
// its line moves forward, so every line is one contiguous span of the buffer and nothing is
// copied elsewhere. The spans stay valid as long as the buffer.
class TLineSplitter {
 public:
  explicit TLineSplitter(std::span<char> bytes) : bytes_(bytes) {}

  // The next line, or false at the end of the input.
  bool Next(std::span<char>& line);

 private:
  std::span<char> bytes_;
  std::size_t read_ = 0;  // first byte not yet looked at
  bool ended_ = false;    // a byte 26 at the start of a line was seen
};

// Writes a file so that the target is either the old file or the complete new one, never a
// mixture: the bytes go to a new file in the target's folder, which is flushed, synced and then
// renamed over the target. A symbolic link is followed (the link stays, its target is replaced);
// the permission bits of an existing target are kept. Where a replacement would lose something
// (see SavePlan.h), or the folder refuses a new file but the target itself is writable, the
// target is rewritten in place instead, and a failure midway puts its original bytes back.
//
// Every failure throws EInOutError naming the target and the system's reason. A writer that is
// destroyed without a successful Commit removes its new file and leaves the target untouched.
class TTextFileWriter {
 public:
  TTextFileWriter(const std::string& fileName, int bufferSize);
  ~TTextFileWriter();
  TTextFileWriter(const TTextFileWriter&) = delete;
  TTextFileWriter& operator=(const TTextFileWriter&) = delete;

  void Write(std::string_view bytes);
  void WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
  }
  // Puts the written bytes in place of the target.
  void Commit();

  // The platform's side of a write: where the bytes go and how they take the target's place.
  // Its operations throw EInOutError naming the target; destroyed without a successful Commit,
  // it leaves the target as it was.
  class TTarget {
   public:
    virtual ~TTarget() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
    virtual void Commit() = 0;
  };

 private:
  void Flush();

  std::unique_ptr<TTarget> target_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// Opens the target of a write the platform's way (one implementation per platform).
std::unique_ptr<TTextFileWriter::TTarget> OpenTextFileTarget(const std::string& fileName);

}  // namespace rtl
