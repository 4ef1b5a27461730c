#include "results/RecordFile.h"

#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

namespace RecordFile {

std::FILE* OpenForReading(const std::string& fileName) {
    return OpenRegularFile(FileNameFromBytes(QByteArray::fromStdString(fileName)));
}

bool Write(const std::string& fileName, const std::string& text) {
    return SafeSave(QByteArray::fromStdString(fileName), text);
}

} // namespace RecordFile
