// The balance simulator: lineages of heroes played by a simple player through the real
// game, headless and time-compressed, one process per seed, several seeds side by side.
//
//   bv_sim --seeds 8 --generations 50 --home-at 0 --mode 0 --out sim-out
//
// writes sim-out/generations.csv, sim-out/summary.txt and sim-out/plot.png.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/fork_child.h"
#include "tools/sim/lineage.h"
#include "tools/sim/report.h"

namespace {

using bv::sim::Generation;
using bv::sim::Policy;

// Goes to standard output with exit code 0 for --help, and to standard error with 64 when
// parseArgs refuses the command line. The defaults in brackets are plain text, so a default
// changed in the code has to be changed here too.
const char* const kUsage =
    "usage: bv_sim [options]\n"
    "  --seed N          first seed (1); seeds N, N+1, ... are played\n"
    "  --seeds N         lineages to play, one per seed (4)\n"
    "  --generations N   generations per lineage (20)\n"
    "  --jobs N          processes side by side (one per core)\n"
    "  --home-at N       go home at the first offer on floor N or deeper; 0 never (0)\n"
    "  --mode N          highest mode to play, 0 to 3, as far as it is open (0)\n"
    "  --sell RANKS      ranks sold by rank after every run, e.g. 1,2 or none (1,2)\n"
    "  --no-equip        never change the worn equipment\n"
    "  --first-sword K   the first hero starts wearing the golden lineage's first sword with\n"
    "                    every figure K times as large (0, the default: bare-handed)\n"
    "  --fight-on-stalemate  fight on at the offer of a fight neither side can win instead of\n"
    "                    going home; a run that still ends after it is an error\n"
    "  --synth           after the bag, feed each worn item the best bag item of its slot when\n"
    "                    the synthesis screen's preview beats it and the gold covers it\n"
    "  --forge           then forge each worn item the gold covers, and buy the next forge\n"
    "                    level with what is left (once a run reached floor 40)\n"
    "  --enchant         then the same in the enchanting workshop (once a run reached floor 60);\n"
    "                    with any of the three the CSV gains four workshop columns\n"
    "  --shop            before the workshops, buy from the dearest tier whose price the purse\n"
    "                    holds twice over (at most five a visit), and wear what is better\n"
    "  --video           after a death, watch the video that gives back the worn equipment\n"
    "  --avoid-walls     go home at the offer before a boss that killed an earlier hero, until\n"
    "                    the worn gear is a quarter stronger than his was\n"
    "  --careful         the careful player: all of --synth --forge --enchant --shop --video\n"
    "                    --avoid-walls\n"
    "  --from-save FILE  every lineage starts from a copy of this save (SaveData.json)\n"
    "  --frame S         real seconds per engine frame (0.5); the game runs at speed 8\n"
    "  --durable         flush the save to the disk at every checkpoint, as the phone does\n"
    "  --out DIR         where the CSV, the summary and the plot go (sim-out)\n"
    "  --work DIR        where the lineages keep their saves (a fresh folder in /dev/shm)\n";

// Two fields hold placeholders that main resolves before the first fork: jobs 0 becomes the number
// of cores and an empty work becomes a fresh folder. An empty fromSave means that no save was
// given.
struct Args {
  uint64_t seed = 1;
  int seeds = 4;
  int generations = 20;
  int jobs = 0;
  double frame = 0.5;
  bool durable = false;
  bv::sim::Policy policy;
  float firstSword = 0.0f;
  std::filesystem::path out = "sim-out";
  std::filesystem::path work;
  std::filesystem::path fromSave;
  bool help = false;
};

// Takes "none" or single digits 1 to 5 parted by commas. The list is cleared first, so what is
// given replaces the policy's default instead of adding to it. For "1,2" the pieces start at 0 and
// 2, then at becomes 4, past the size of 3, and the loop ends.
bool parseRanks(const std::string& s, std::vector<int>& ranks) {
  ranks.clear();
  if (s == "none") return true;
  size_t at = 0;
  // With <= the empty piece after a closing comma is looked at as well, so "1," is refused, and so
  // is an empty text.
  while (at <= s.size()) {
    const size_t comma = std::min(s.find(',', at), s.size());
    const std::string part = s.substr(at, comma - at);
    if (part.size() != 1 || part[0] < '1' || part[0] > '5') return false;
    ranks.push_back(part[0] - '0');
    at = comma + 1;
  }
  return !ranks.empty();
}

// Switches without a value are matched first, then value() takes the next argument, then the
// options that need it are matched. A new switch therefore belongs above the value() branch and a
// new option with a value below it. Where an option is repeated, the later one wins.
bool parseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    // Moves the loop's own index on, so the value is not read again as an option.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    try {
      if (k == "--help" || k == "-h") {
        a.help = true;
      } else if (k == "--no-equip") {
        a.policy.equipBest = false;
      } else if (k == "--shop") {
        a.policy.shop = true;
      } else if (k == "--video") {
        a.policy.recoverByVideo = true;
      } else if (k == "--avoid-walls") {
        a.policy.avoidWalls = true;
      } else if (k == "--careful") {
        // Only these six fields are written, so --home-at, --mode, --sell and --no-equip keep
        // their effect whether they stand before or after --careful.
        const Policy careful = Policy::careful();
        a.policy.synthesise = a.policy.forge = a.policy.enchant = true;
        a.policy.shop = careful.shop;
        a.policy.recoverByVideo = careful.recoverByVideo;
        a.policy.avoidWalls = careful.avoidWalls;
      } else if (k == "--synth") {
        a.policy.synthesise = true;
      } else if (k == "--forge") {
        a.policy.forge = true;
      } else if (k == "--enchant") {
        a.policy.enchant = true;
      } else if (k == "--durable") {
        a.durable = true;
      } else if (k == "--fight-on-stalemate") {
        a.policy.fightOnStalemate = true;
      } else if (!value(v)) {
        return false;
      } else if (k == "--seed") {
        a.seed = std::stoull(v);
      } else if (k == "--seeds") {
        a.seeds = std::stoi(v);
      } else if (k == "--generations") {
        a.generations = std::stoi(v);
      } else if (k == "--jobs") {
        a.jobs = std::stoi(v);
      } else if (k == "--home-at") {
        a.policy.homeAt = std::stoi(v);
      } else if (k == "--first-sword") {
        a.firstSword = std::stof(v);
      } else if (k == "--mode") {
        a.policy.mode = std::stoi(v);
      } else if (k == "--sell") {
        if (!parseRanks(v, a.policy.sellRanks)) return false;
      } else if (k == "--frame") {
        a.frame = std::stod(v);
      } else if (k == "--out") {
        a.out = v;
      } else if (k == "--work") {
        a.work = v;
      } else if (k == "--from-save") {
        a.fromSave = v;
      } else {
        return false;
      }
    } catch (const std::exception&) {
      // The std::sto functions throw on text that does not start with a number and on one out of
      // range; both count as a wrong command line.
      return false;
    }
  }
  // Zero passes where it has a meaning of its own: jobs 0 is one per core, homeAt 0 is never,
  // firstSword 0 is bare-handed. The check covers --help too, so help next to a bad figure still
  // ends as a usage error.
  return a.seeds > 0 && a.generations > 0 && a.frame > 0 && a.policy.mode >= 0 &&
         a.policy.mode <= 3 && a.policy.homeAt >= 0 && a.jobs >= 0 && a.firstSword >= 0;
}

// One child's end of the work: plays the lineage of `seed` and writes each row to `fd`.
[[noreturn]] void child(const Args& a, uint64_t seed, int fd) {
  bv::sim::LineageOptions o;
  o.seed = seed;
  o.generations = a.generations;
  o.policy = a.policy;
  // Seeds are distinct within a run, so children working side by side each get a folder of their
  // own.
  o.folder = a.work / ("seed-" + std::to_string(seed));
  o.frame = a.frame;
  o.durable = a.durable;
  o.fromSave = a.fromSave;
  o.firstSword = a.firstSword;
  std::string error;
  // The newline is what the parent splits on. A pipe may take only part of a row, so the loop goes
  // on from the first byte not yet written.
  auto send = [fd](const std::string& line) {
    const std::string l = line + "\n";
    size_t at = 0;
    while (at < l.size()) {
      const ssize_t n = ::write(fd, l.data() + at, l.size() - at);
      if (n <= 0) _exit(3);
      at += static_cast<size_t>(n);
    }
  };
  // The callback sends each row as it is handed over, so the parent can count progress before the
  // lineage ends. The workshop flag comes from the same policy that main uses for the header.
  const bool ok = bv::sim::playLineage(
      o, [&](const Generation& g) { send(bv::sim::csvRow(g, true, a.policy.workshops())); }, error);
  // A row starts with the digits of its seed, so the leading # is enough for the parent to tell an
  // error from a row.
  if (!ok) send("#error seed " + std::to_string(seed) + ": " + error);
  ::close(fd);
  // The overload with an error code does not throw when the folder cannot be removed.
  std::error_code ec;
  std::filesystem::remove_all(o.folder, ec);
  // _exit, because the fork copied the parent's stdio buffers and exit handlers, and a normal exit
  // could flush or run them a second time. The parent does not look at the code itself; a failed
  // lineage is known by its #error line.
  _exit(ok ? 0 : 2);
}

// A live child as the parent sees it: fd is the read end of its pipe, and pending holds the bytes
// of a row whose newline has not arrived yet.
struct Running {
  pid_t pid;
  int fd;
  uint64_t seed;
  std::string pending;
};

}  // namespace

// Exit codes: 64 for a wrong command line or a missing save, 1 when a system call or an output
// file fails, 2 when the files were written but some lineage failed, otherwise 0.
int main(int argc, char** argv) {
  Args a;
  if (!parseArgs(argc, argv, a)) {
    std::cerr << kUsage;
    return 64;
  }
  if (a.help) {
    std::cout << kUsage;
    return 0;
  }
  // Checked before anything is forked, so a wrong path gives one message and not one per seed.
  if (!a.fromSave.empty() && !std::filesystem::is_regular_file(a.fromSave)) {
    std::cerr << "bv_sim: no save at " << a.fromSave << "\n";
    return 64;
  }
  // hardware_concurrency may return 0 when the number is unknown, and with no jobs the loop below
  // would never start a child.
  if (a.jobs == 0) a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (a.work.empty()) {
    // Memory-backed when the system has it: the save is written whole at every checkpoint,
    // and a disk's file system costs several times the game itself.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    // mkdtemp needs the six X at the end and writes the chosen name over them, hence a string of
    // our own that can be changed.
    std::string pattern = (base / "bv-sim-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("bv_sim: cannot make a work folder");
      return 1;
    }
    a.work = pattern;
  }
  std::error_code ec;
  std::filesystem::create_directories(a.out, ec);
  std::filesystem::create_directories(a.work, ec);

  const auto t0 = std::chrono::steady_clock::now();
  std::vector<Generation> rows;
  std::vector<std::string> errors;
  std::vector<Running> running;
  uint64_t next = a.seed;
  // One past the last seed: --seed 5 --seeds 3 plays 5, 6 and 7, and end is 8.
  const uint64_t end = a.seed + static_cast<uint64_t>(a.seeds);
  int seedsDone = 0;
  int64_t floors = 0;
  // A progress line rewritten in place, for a person watching; a log gets none.
  const bool onTerminal = ::isatty(STDERR_FILENO) != 0;
  auto progress = [&] {
    if (!onTerminal) return;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "\rseeds %d/%d  generations %zu/%d  floors %lld  %.0f floors/s  %.1f s ",
                 seedsDone, a.seeds, rows.size(), a.seeds * a.generations,
                 static_cast<long long>(floors), t > 0 ? static_cast<double>(floors) / t : 0.0, t);
  };
  // Each round fills the free places with new children, waits for output, takes what has come and
  // redraws the progress. It ends once every seed has been started and every pipe has been closed.
  while (next < end || !running.empty()) {
    while (next < end && static_cast<int>(running.size()) < a.jobs) {
      int p[2];
      if (::pipe(p) != 0) {
        std::perror("bv_sim: pipe");
        return 1;
      }
      std::string why;
      const pid_t pid = bv::sim::forkLineageChild(why);
      if (pid < 0) {
        std::cerr << "bv_sim: " << why << "\n";
        return 1;
      }
      if (pid == 0) {
        ::close(p[0]);
        // The fork also copied the read ends of the siblings' pipes. Kept open here, they would
        // stop a sibling's write from failing once the parent is gone.
        for (const Running& r : running) ::close(r.fd);
        // child does not return, so everything after this block runs in the parent alone.
        child(a, next, p[1]);
      }
      ::close(p[1]);
      // The parent's copy of the write end has just been closed. Were it still open, read would
      // not report the end of the file after the child exits, and the loop would wait for ever.
      running.push_back({pid, p[0], next, {}});
      ++next;
    }
    std::vector<pollfd> fds;
    // fds[i] belongs to running[i]; the loop below relies on the two having the same order.
    for (const Running& r : running) fds.push_back({r.fd, POLLIN, 0});
    // A quiet half second returns 0 with no events set, which only refreshes the progress line. A
    // failed poll, such as one broken off by a signal, is tried again.
    if (::poll(fds.data(), fds.size(), 500) < 0) continue;
    // Runs backwards, so that erasing an entry shifts only those already handled and fds still
    // matches the rest.
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Running& r = running[i];
      char buf[4096];
      const ssize_t n = ::read(r.fd, buf, sizeof buf);
      if (n > 0) {
        // A read can stop in the middle of a row: "1,2,0,3" followed by "7,..." must give floor
        // 37, so the tail stays in pending until its newline comes.
        r.pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = r.pending.find('\n')) != std::string::npos) {
          const std::string line = r.pending.substr(0, nl);
          r.pending.erase(0, nl + 1);
          if (line.rfind("#error", 0) == 0) {
            // Skips the 7 characters of "#error " with its space.
            errors.push_back(line.substr(7));
          } else if (auto g = bv::sim::parseCsvRow(line)) {
            rows.push_back(*g);
            floors += g->floor;
          }
        }
        continue;
      }
      ::close(r.fd);
      // No more data means that the child has closed its end, so waitpid has little left to wait
      // for; it also keeps the ended child from staying behind as a zombie.
      int status = 0;
      ::waitpid(r.pid, &status, 0);
      // Catches a child killed by a signal, which had no chance to send an #error line.
      if (!WIFEXITED(status))
        errors.push_back("seed " + std::to_string(r.seed) + ": the process did not end normally");
      ++seedsDone;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    progress();
  }
  if (onTerminal) std::fprintf(stderr, "\n");
  std::filesystem::remove_all(a.work, ec);

  // Rows arrive in whatever order the children run. Sorting keeps the CSV's order independent of
  // --jobs, and summarise needs each seed's generations in rising order.
  std::sort(rows.begin(), rows.end(), [](const Generation& x, const Generation& y) {
    return x.seed != y.seed ? x.seed < y.seed : x.generation < y.generation;
  });
  const std::filesystem::path csv = a.out / "generations.csv";
  {
    std::ofstream o(csv);
    const bool workshop = a.policy.workshops();
    o << bv::sim::csvHeader(workshop) << '\n';
    for (const Generation& g : rows) o << bv::sim::csvRow(g, true, workshop) << '\n';
    // A stream that failed to open stays failed, so one test after the rows covers that case as
    // well.
    if (!o) {
      std::cerr << "bv_sim: cannot write " << csv << "\n";
      return 1;
    }
  }
  const bv::sim::Summary s = bv::sim::summarise(rows, a.policy.workshops());
  std::string text = bv::sim::summaryText(s);
  // This rate is over all jobs together, while the summary's own is per core. Four jobs with 1000
  // floors each in 10 s give 400 here and 100 there.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  char line[160];
  std::snprintf(line, sizeof line, "wall time: %.2f s with %d job(s), %.0f floors per second\n",
                wall, a.jobs, wall > 0 ? static_cast<double>(s.floors) / wall : 0.0);
  text += line;
  std::ofstream(a.out / "summary.txt") << text;
  std::cout << text;
  const std::filesystem::path png = a.out / "plot.png";
  if (!bv::sim::writePlot(rows, png.string())) {
    std::cerr << "bv_sim: cannot write " << png << "\n";
    return 1;
  }
  // Errors come last, after the files are written, so one failed seed does not cost the rows of
  // the others.
  for (const std::string& e : errors) std::cerr << "bv_sim: " << e << "\n";
  return errors.empty() ? 0 : 2;
}
