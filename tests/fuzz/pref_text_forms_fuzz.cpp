// The store's text forms of colours and string lists, read from whatever a save holds. Decoding
// never throws, and what decodes is written back to the same value.
#include <bit>
#include <cstring>

#include "fuzz_support.h"
#include "platform/store/pref_text_forms.h"

namespace pt = sl::pref_text;

namespace {
bool SameBits(const sl::Color& a, const sl::Color& b) {
    const float x[] = {a.r, a.g, a.b, a.a}, y[] = {b.r, b.g, b.b, b.a};
    for (int i = 0; i < 4; ++i)
        if (std::bit_cast<uint32_t>(x[i]) != std::bit_cast<uint32_t>(y[i])) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = sl::fuzz::Text(data, size);

    if (auto bytes = pt::DecodeBase64(text)) {
        if (pt::DecodeBase64(pt::EncodeBase64(*bytes)) != bytes)
            sl::fuzz::Broken("Base64 does not read back what it wrote");
    }

    sl::Color color = pt::DecodeColor(text);
    if (!SameBits(pt::DecodeColor(pt::EncodeColor(color)), color))
        sl::fuzz::Broken("a colour does not read back what it wrote");

    std::vector<std::string> list = pt::DecodeStringList(text);
    if (!list.empty()) {
        if (pt::DecodeStringList(pt::EncodeStringList(list)) != list)
            sl::fuzz::Broken("a string list does not read back what it wrote");
    }
    return 0;
}
