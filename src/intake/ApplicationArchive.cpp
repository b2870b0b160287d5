#include "ApplicationArchive.h"

#include <array>

namespace zorkat {

std::string archiveNameFor(std::string_view fileName, const std::tm& localTime, int attempt) {
    std::array<char, 32> stamp{};
    const std::size_t length = std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S-", &localTime);
    std::string name(stamp.data(), length);
    if (attempt <= 1) return name.append(fileName);
    const std::size_t dot = fileName.rfind('.');
    const std::string_view stem = fileName.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot);
    return name.append(stem).append("-").append(std::to_string(attempt)).append(extension);
}

std::string applicationFileText(const KindSpec& spec, const AnswerSheet& sheet) {
    std::string text(spec.banner);
    text += "\r\n";
    for (int slot = 1; slot <= AnswerSheet::slotCount; ++slot) {
        text += sheet.slot(slot).view();
        text += "\r\n";
    }
    return text;
}

}  // namespace zorkat
