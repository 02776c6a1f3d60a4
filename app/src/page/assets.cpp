#include "app/src/page/assets.h"

#include <brotli/decode.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/src/configuration.h"
#include "app/src/embedded.h"
#include "base/src/encoding.h"

namespace nimbrale {
namespace {

embedded::Files::value_type find_asset(const std::string& path) {
  const embedded::Files files = embedded::page_files();
  // "/aide" is tried as "/aide", "/aide.html" and "/aide/index.html". An empty path finds the
  // entry page at the third try.
  for (const char* suffix : {"", ".html", kEntryPage}) {
    if (const auto file = files.find(path + suffix); file != files.end()) return *file;
  }
  // `at` throws if the entry page was not embedded.
  return {kEntryPage, files.at(kEntryPage)};
}

std::string decompress(std::string_view stream) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  const auto* input = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t input_left = stream.size();

  // Given no room for its output, the decoder keeps it until it is taken.
  std::string bytes;
  auto status = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // Zero tells the first call that there is no room for output, and the second to hand over as
    // much as it has. The decoder moves `input` and `input_left` on by itself.
    std::size_t size = 0;
    status =
        BrotliDecoderDecompressStream(decoder.get(), &input_left, &input, &size, nullptr, nullptr);
    const std::uint8_t* piece = BrotliDecoderTakeOutput(decoder.get(), &size);
    bytes.append(piece, piece + size);
  }
  // A stream that is cut short or damaged also ends the loop, and is caught here.
  if (!BrotliDecoderIsFinished(decoder.get())) throw std::logic_error("page intégrée illisible");
  return bytes;
}

const char* media_type(std::string_view name) {
  if (name.ends_with(".html")) return "text/html";
  if (name.ends_with(".css")) return "text/css";
  if (name.ends_with(".js")) return "text/javascript";
  if (name.ends_with(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace

platform::PageResource serve_asset(std::string_view target) {
  // Cut before decoding, so an encoded question mark stays in the name: "/a%3Fb.html?x=1" looks up
  // "/a?b.html".
  const auto [name, stream] =
      find_asset(percent_decode(target.substr(0, target.find_first_of("?#"))));
  return {.bytes = decompress(stream),
          .media_type = media_type(name),
          .headers = {{"Content-Security-Policy", kContentSecurityPolicy}}};
}

}  // namespace nimbrale
