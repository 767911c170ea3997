#include "text/text.h"

namespace setup {

std::string fill_placeholder(std::string_view text, std::string_view value) {
  const std::size_t at = text.find("{}");
  if (at == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + value.size());
  out.append(text.substr(0, at)).append(value).append(text.substr(at + 2));
  return out;
}

std::string format_message(Msg msg, Lang lang, std::string_view value) {
  return fill_placeholder(message_text(msg, lang), value);
}

Lang lang_from_langid(std::uint16_t langid) {
  switch (langid & 0x3FF) {
    case 0x04:
      switch (langid) {
        case 0x0404: case 0x0C04: case 0x1404: case 0x7C04: return Lang::ZhHant;
        default: return Lang::ZhHans;
      }
    case 0x07: return Lang::De;
    case 0x0A: return Lang::Es;
    case 0x0C: return Lang::Fr;
    case 0x10: return Lang::It;
    case 0x11: return Lang::Ja;
    case 0x12: return Lang::Ko;
    case 0x15: return Lang::Pl;
    case 0x16: return Lang::Pt;
    case 0x19: return Lang::Ru;
    case 0x22: return Lang::Uk;
    default: return Lang::En;
  }
}

}  // namespace setup
