// A stand-in for volandra-verify that misbehaves on request, for the tests of the server's
// verifiers: it reads the replay file it is given and does what the word after the replay's
// 38-byte head says. Built without the sanitizers, so that its memory limit is the one the
// server sets.
//   score N    prints a result line with score N and exits 0
//   garble     prints a line that is no result line and exits 0
//   crash      dies of SIGSEGV
//   spin       burns CPU for ever
//   sleep      waits for ever without using CPU
//   eat        allocates and touches memory until it gets none (then says so, exit 1)
//   orphan     starts a child that waits for ever holding the output, then prints a result line
//   spam       writes to its standard output for ever
//   environment  prints a result line whose score is the number of its environment variables
//   descriptors  prints a result line whose score is the number of its open descriptors over 2
//   refuse     says why on standard error and exits 1, as the verifier does for a bad replay

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

int printScore(long long score) {
    std::printf("score %lld goals 0 shots 0 frames 1 game_seconds 0.02\n", score);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ifstream file(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    file.close();
    std::istringstream words(bytes.size() > 38 ? bytes.substr(38) : std::string());
    std::string word;
    words >> word;
    if (word == "score") {
        long long score = 0;
        words >> score;
        return printScore(score);
    }
    if (word == "garble") {
        std::printf("score twelve\n");
        return 0;
    }
    if (word == "crash") {
        ::raise(SIGSEGV);
        return 3;
    }
    if (word == "spin") {
        for (;;)
            asm volatile("");
    }
    if (word == "sleep") {
        for (;;)
            ::pause();
    }
    if (word == "eat") {
        std::vector<char*> blocks;
        try {
            for (;;) {
                char* block = new char[1 << 20];
                std::memset(block, 1, 1 << 20);
                blocks.push_back(block);
            }
        } catch (const std::bad_alloc& error) {
            std::fprintf(stderr, "hostile-verifier: %s\n", error.what());
            return 1;
        }
    }
    if (word == "orphan") {
        if (::fork() == 0) {
            for (;;)
                ::pause();
        }
        return printScore(1);
    }
    if (word == "spam") {
        const std::string line(4096, 'x');
        for (;;)
            std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (word == "environment") {
        long long count = 0;
        for (char** variable = environ; *variable; ++variable)
            ++count;
        return printScore(count);
    }
    if (word == "descriptors") {
        long long count = 0;
        DIR* folder = ::opendir("/proc/self/fd");
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) > 2)
                ++count;
        }
        ::closedir(folder);
        return printScore(count - 1);  // the folder being read is one
    }
    std::fprintf(stderr, "hostile-verifier: %s: not a replay I know\n", argv[1]);
    return 1;
}
