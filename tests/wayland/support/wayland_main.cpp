// The Wayland end-to-end tests run inside bed/private: an ordinary user id
// (sway refuses root) and a /tmp of their own (the wlroots portal writes
// every screenshot to one file there). The program puts itself there.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing && !std::getenv("BILDFANG_IN_BED")) {
        setenv("BILDFANG_IN_BED", "1", 1);
        // The program and the test helpers stay in sight wherever the build lies.
        const char* kept = std::getenv("BILDFANG_BED_KEEP");
        const std::string keep = std::string(BILDFANG_BIN_DIR ":" BILDFANG_WAYLAND_DIR) +
                                 (kept && *kept ? std::string(":") + kept : std::string());
        setenv("BILDFANG_BED_KEEP", keep.c_str(), 1);
        std::vector<char*> args{const_cast<char*>(BILDFANG_BED_DIR "/private")};
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 2;
        self[n] = 0;
        args.push_back(self);
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(args[0], args.data());
        perror("private");
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
