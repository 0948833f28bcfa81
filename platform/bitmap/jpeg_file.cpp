#include "platform/bitmap/jpeg_file.h"

#include <unistd.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/bitmap/byte_source.h"
#include "platform/bitmap/row_reducer.h"

namespace qm {

namespace {

// The most libjpeg may hold for one picture. Only progressive files keep the
// whole picture's coefficients; a bigger one fails instead of eating memory.
constexpr long kMaxDecoderMemory = 256L << 20;
constexpr size_t kInputBufferBytes = 64 * 1024;
constexpr size_t kOutputBufferBytes = 16 * 1024;

// libjpeg's default error handler ends the process. Ours jumps back into the
// function that started the work, which destroys the codec and returns false.
// Code between setjmp and a libjpeg call must therefore hold no object with a
// destructor of its own: everything with one lives in the caller's job record.
struct TErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<TErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings and traces are dropped, except running out of data: a truncated
// picture is refused instead of being shown with a grey lower part.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

struct TFileSource {
  jpeg_source_mgr pub;
  int fd;
  JOCTET* buffer;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TFileSource*>(cinfo->src);
  ssize_t n = 0;
  do {
    n = ::read(src->fd, src->buffer, kInputBufferBytes);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    WARNMS(cinfo, JWRN_JPEG_EOF);  // does not return (OnMessage)
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<TFileSource*>(cinfo->src);
  if (count <= 0) return;
  while (static_cast<size_t>(count) > src->pub.bytes_in_buffer) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

struct TStringDestination {
  jpeg_destination_mgr pub;
  std::string* out;
  JOCTET buffer[kOutputBufferBytes];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TStringDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kOutputBufferBytes;
}

// No C++ exception may cross libjpeg's C frames: a failed append becomes a libjpeg error.
void AppendOutput(j_compress_ptr cinfo, size_t count) {
  auto* dest = reinterpret_cast<TStringDestination*>(cinfo->dest);
  bool ok = true;
  try {
    dest->out->append(reinterpret_cast<const char*>(dest->buffer), count);
  } catch (...) {
    ok = false;
  }
  if (!ok) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  AppendOutput(cinfo, kOutputBufferBytes);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TStringDestination*>(cinfo->dest);
  AppendOutput(cinfo, kOutputBufferBytes - dest->pub.free_in_buffer);
}

template <typename T>
bool Allocate(std::vector<T>& v, size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (...) {
    return false;
  }
}

// Everything of one decode that has a destructor, kept out of the setjmp frame.
struct TDecodeJob {
  int fd = -1;
  const TSizeChooser* chooseSize = nullptr;  // null: the picture's own size
  TBitmap picture;
  TRowReducer reducer;
  std::vector<JOCTET> input;
  std::vector<uint8_t> rows;  // a group of decoded scanlines
  std::vector<uint8_t> rgb;   // one scanline converted from CMYK
  TPictureSize target;

  ~TDecodeJob() {
    if (fd >= 0) ::close(fd);
  }
};

bool ChooseTarget(TDecodeJob& job, TPictureSize declared) {
  job.target = declared;
  if (job.chooseSize == nullptr) return true;
  try {
    if (!(*job.chooseSize)(declared, job.target)) return false;
  } catch (...) {
    return false;
  }
  return job.target.width >= 1 && job.target.height >= 1 && job.target.width <= declared.width &&
         job.target.height <= declared.height;
}

bool StartReducer(TDecodeJob& job, int width, int height) {
  try {
    return job.reducer.Start(width, height, job.target.width, job.target.height, job.picture);
  } catch (...) {
    return false;
  }
}

// Adobe's CMYK JPEGs store inverted values; others store plain ones.
void CmykToRgb(const uint8_t* in, int width, bool inverted, uint8_t* out) {
  for (int x = 0; x < width; ++x, in += 4, out += 3) {
    const int k = inverted ? in[3] : 255 - in[3];
    for (int c = 0; c < 3; ++c) {
      const int v = inverted ? in[c] : 255 - in[c];
      out[c] = static_cast<uint8_t>((v * k + 127) / 255);
    }
  }
}

bool RunDecode(TDecodeJob& job) {
  jpeg_decompress_struct cinfo{};
  TErrorManager err{};
  TFileSource src{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  if (!Allocate(job.input, kInputBufferBytes)) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
  src.fd = job.fd;
  src.buffer = job.input.data();
  src.pub.init_source = InitSource;
  src.pub.fill_input_buffer = FillInputBuffer;
  src.pub.skip_input_data = SkipInputData;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = TermSource;
  cinfo.src = &src.pub;

  jpeg_read_header(&cinfo, TRUE);
  // Sizes come from the file: refuse the absurd before the decoder allocates for them.
  if (uint64_t{cinfo.image_width} * cinfo.image_height > static_cast<uint64_t>(kMaxBitmapPixels)) {
    ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  }
  if (!ChooseTarget(job, {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)})) {
    ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo.do_fancy_upsampling = FALSE;
  // The smallest of the decoder's scales n/8 that still covers the target.
  cinfo.scale_denom = 8;
  for (unsigned num = 1; num <= 8; ++num) {
    cinfo.scale_num = num;
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width >= static_cast<JDIMENSION>(job.target.width) &&
        cinfo.output_height >= static_cast<JDIMENSION>(job.target.height)) {
      break;
    }
  }
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  const size_t rowBytes = static_cast<size_t>(width) * cinfo.output_components;
  const int group = cinfo.rec_outbuf_height < 1 ? 1 : cinfo.rec_outbuf_height;
  if (!StartReducer(job, width, height) || !Allocate(job.rows, rowBytes * group) || !Allocate(job.rgb, static_cast<size_t>(width) * 3)) {
    ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
  }
  JSAMPROW pointers[16];
  for (int i = 0; i < group && i < 16; ++i) pointers[i] = job.rows.data() + rowBytes * i;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int first = static_cast<int>(cinfo.output_scanline);
    const int got = static_cast<int>(jpeg_read_scanlines(&cinfo, pointers, group < 16 ? group : 16));
    for (int i = 0; i < got; ++i) {
      const uint8_t* line = pointers[i];
      if (cmyk) {
        CmykToRgb(line, width, cinfo.saw_Adobe_marker, job.rgb.data());
        line = job.rgb.data();
      }
      job.reducer.BeginRow(first + i);
      job.reducer.AddPixels(line, width, TRowReducer::TOrder::kRgb);
      job.reducer.EndRow();
    }
  }
  job.reducer.Finish();
  // The rest of the file (markers after the picture) is not needed.
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool Decode(const std::string& path, const TSizeChooser* chooseSize, TBitmap& bitmap) {
  bitmap = TBitmap();
  TDecodeJob job;
  job.fd = OpenRegularFile(path);
  if (job.fd < 0) return false;
  job.chooseSize = chooseSize;
  if (!RunDecode(job)) return false;
  bitmap = std::move(job.picture);
  return true;
}

bool RunEncode(const TBitmap& bitmap, int quality, std::string& bytes, TStringDestination& dest) {
  jpeg_compress_struct cinfo{};
  TErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.out = &bytes;
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  cinfo.dest = &dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);  // TRUE: baseline-compatible tables
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bitmap.Row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpegFile(const std::string& path, TBitmap& bitmap) { return Decode(path, nullptr, bitmap); }

bool DecodeJpegFileReduced(const std::string& path, const TSizeChooser& chooseSize, TBitmap& bitmap) {
  return Decode(path, &chooseSize, bitmap);
}

bool EncodeJpeg(const TBitmap& bitmap, int quality, std::string& bytes) {
  bytes.clear();
  // JPEG sides are at most 65535 pixels.
  if (bitmap.Empty() || bitmap.Width() > 65535 || bitmap.Height() > 65535 || quality < 1 || quality > 100) {
    return false;
  }
  std::unique_ptr<TStringDestination> dest(new (std::nothrow) TStringDestination{});
  if (dest == nullptr || !RunEncode(bitmap, quality, bytes, *dest)) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace qm
