/*
 * Hands the record's reads and writes to the platform's side-file reader and safe save, giving
 * each the name as raw file-system bytes.
 */
#include "results/RecordFile.h"

#include "platform/core/RegularFile.h"
#include "platform/core/SafeSave.h"

namespace RecordFile {

bool Read(const std::string& fileName, QByteArray& bytes, int& error, QString* reason) {
    return ReadSideFile(QByteArray::fromStdString(fileName), bytes, reason, &error);
}

bool Write(const std::string& fileName, const std::string& text, QString* reason) {
    return SafeSave(QByteArray::fromStdString(fileName), text, reason, SaveKind::SideFile);
}

} // namespace RecordFile
