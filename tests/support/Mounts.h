#pragma once
// Folders that refuse writes, for failure tests. As a normal user a folder
// without write permission is enough; root ignores permissions, so there a
// small tmpfs is mounted instead (read-only, or tiny to stand for a full disk).
#include <QString>

class RefusingFolder {
public:
    enum class Kind { ReadOnly, Full };
    // Makes `path` (which must not exist yet) a folder that refuses writes;
    // `sizeKiB` is the room a Full folder has.
    RefusingFolder(const QString& path, Kind kind, int sizeKiB = 64);
    ~RefusingFolder();
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;

    bool ready() const { return ready_; } // false: this machine cannot make one
    QString path() const { return path_; }
    // Switches a Full folder between writable and refusing (read-only) so a
    // test can put a file there first.
    void makeWritable();
    void makeRefusing();

private:
    QString path_;
    Kind kind_;
    int sizeKiB_;
    bool mounted_ = false;
    bool ready_ = false;
};
