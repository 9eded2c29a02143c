#pragma once

// The document for scripts read by the parsers of other programs: python3's json against the
// schema, and jq. A test that includes this defines KESTRA_CHECK_SURVEY and KESTRA_SCHEMA.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace kestra::testing {

// The document in a file of its own, removed with it.
class DocumentFile {
public:
    explicit DocumentFile(const std::string& document)
    {
        char name[] = "/tmp/kestra-survey-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            std::ofstream(path_, std::ios::binary) << document;
            close(fd);
        }
    }
    ~DocumentFile() { std::remove(path_.c_str()); }
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// python3's json and the schema: 0 when the document holds and every expression is true.
inline int checkWithPython(const std::string& document, const std::string& expressions = {})
{
    const DocumentFile file(document);
    const std::string command = std::string("python3 " KESTRA_CHECK_SURVEY " " KESTRA_SCHEMA " ") + file.path() + " "
        + expressions + " >/dev/null";
    return std::system(command.c_str());
}

// jq 1.6 reads numbers as doubles: only figures below 2^53 are compared through it.
inline int checkWithJq(const std::string& document, const std::string& filter)
{
    const DocumentFile file(document);
    const std::string command = "jq -e '" + filter + "' " + file.path() + " >/dev/null";
    return std::system(command.c_str());
}

} // namespace kestra::testing
