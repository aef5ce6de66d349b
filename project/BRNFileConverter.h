// Conversion of project files of older file-format versions to the current
// one: a backup beside the file, then every VERSION element (the current
// model and each archived version) rewritten in the current form into a
// temporary file that the open then reads.
#pragma once

#include <QString>

#include <functional>

class TBRNProject;
class TBRNNamedObject;

class TBRNFileConverter {
public:
    explicit TBRNFileConverter(TBRNProject* project);
    ~TBRNFileConverter();
    TBRNFileConverter(const TBRNFileConverter&) = delete;
    TBRNFileConverter& operator=(const TBRNFileConverter&) = delete;

    TBRNProject* Project = nullptr;
    std::function<void(TBRNProject*, QString& dbid)> OnSelectOldFormatTarget;

    // Returns the name of the converted file (private temporary folder); the
    // caller deletes it once read. The backup made is in BackupFileName
    // (none, and "", when the project's ConversionBackup is off).
    void Convert(QString& fileName);
    void ConvertVersion(const QString& versionText, QString& text);
    void ConvertObject(TBRNNamedObject* object, const QString& elementText);

    QString BackupFileName;

private:
    int m_version = 0;
    QString m_intermediate;
};
