// The outside program of the tests: it runs the script that lies beside it as "<its path>.script",
// one step a line, the step's name and its arguments separated by tabs and percent-encoded:
//   args <file>           writes each argument it got, one a line, to <file>
//   input <file>          writes what it reads on standard input to <file>
//   folder <file>         writes its working folder to <file>
//   write <file> <bytes>  writes <bytes> to <file> (relative to its working folder)
//   slow <file> <bytes> <pieces> <ms>
//                         writes <bytes> to <file> in <pieces> parts, holding the file open and
//                         pausing <ms> after each part, then closes it
//   require <file> <bytes> ends with status 9 unless <file> (in its working folder) holds <bytes>
//   noargs                ends with status 9 when it got any argument
//   error <bytes>         writes <bytes> on standard error
//   open <file>           opens <file> for writing and holds it open
//   append <bytes>        writes <bytes> to the file held open
//   close                 closes the file held open
//   tell <file>           creates <file> (a path the test chooses), telling the test it got here
//   await <file> <ms>     waits until <file> (a path the test chooses) is there, or <ms> have
//                         passed, and goes on; ends at once, with 0, when the test is over
//                         (<its path>.end is there, or its folder is gone with the script)
//   wait <ms>             waits
//   hang                  waits for ever
//   exit <code>           ends with that exit status
// Without a script, or at its end, it exits with 0.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string decode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        out.push_back(decode(field));
    return out;
}

void writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

int main(int argc, char** argv)
{
    // The whole script at once: a test may set up another program under this name while this one runs.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::stringstream in;
    in << std::ifstream(self + ".script", std::ios::binary).rdbuf();
    std::ofstream held;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> step = fields(line);
        if (step.empty())
            continue;
        const std::string& verb = step[0];
        const std::string arg = step.size() > 1 ? step[1] : std::string();
        if (verb == "args") {
            std::string all;
            for (int i = 1; i < argc; ++i)
                all += std::string(argv[i]) + "\n";
            writeFile(arg, all);
        } else if (verb == "input") {
            std::ostringstream all;
            all << std::cin.rdbuf();
            writeFile(arg, all.str());
        } else if (verb == "folder") {
            writeFile(arg, std::filesystem::current_path().string() + "\n");
        } else if (verb == "write") {
            writeFile(arg, step.size() > 2 ? step[2] : std::string());
        } else if (verb == "slow" && step.size() > 4) {
            const std::string& bytes = step[2];
            const std::size_t pieces = std::max<std::size_t>(1, std::stoul(step[3]));
            const int pause = std::stoi(step[4]);
            std::ofstream out(arg, std::ios::binary);
            const std::size_t size = (bytes.size() + pieces - 1) / pieces;
            for (std::size_t at = 0; at < bytes.size() || at == 0; at += size) {
                out << bytes.substr(at, size) << std::flush;
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                if (size == 0)
                    break;
            }
        } else if (verb == "require") {
            std::ifstream file(arg, std::ios::binary);
            const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (!file || held != (step.size() > 2 ? step[2] : std::string()))
                return 9;
        } else if (verb == "noargs") {
            if (argc > 1)
                return 9;
        } else if (verb == "error") {
            std::cerr << arg << std::flush;
        } else if (verb == "open") {
            held.open(arg, std::ios::binary);
        } else if (verb == "append") {
            held << arg << std::flush;
        } else if (verb == "close") {
            held.close();
        } else if (verb == "tell") {
            writeFile(arg, std::string());
        } else if (verb == "await" && step.size() > 2) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(step[2]));
            while (!exists(arg) && std::chrono::steady_clock::now() < until) {
                if (exists(self + ".end") || !exists(self + ".script"))
                    return 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else if (verb == "wait") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg)));
        } else if (verb == "hang") {
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        } else if (verb == "exit") {
            return std::stoi(arg);
        }
    }
    return 0;
}
