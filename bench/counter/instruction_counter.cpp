// A plugin for qemu-user that counts the instructions a program runs, summed over all its threads,
// and, when asked, the functions that they belong to:
//
//   qemu-arm -plugin libinstruction_counter.so,out=FILE[,functions=on] PROGRAM...
//
// At exit, FILE gets "total N", then "N NAME" for each function, most first. The plugin headers
// are not installed with qemu, so the few calls used are declared here, as version 1 of the plugin
// interface (qemu 7.2) defines them.
#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
using qemu_plugin_id_t = uint64_t;
struct qemu_info_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };

using TranslationCallback = void (*)(qemu_plugin_id_t, qemu_plugin_tb*);
using ExecutionCallback = void (*)(unsigned int vcpu_index, void* userdata);
using ExitCallback = void (*)(qemu_plugin_id_t, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t, TranslationCallback);
void qemu_plugin_register_vcpu_tb_exec_cb(qemu_plugin_tb*, ExecutionCallback, qemu_plugin_cb_flags,
                                          void* userdata);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t, ExitCallback, void* userdata);
size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb*);
qemu_plugin_insn* qemu_plugin_tb_get_insn(const qemu_plugin_tb*, size_t index);
void* qemu_plugin_insn_haddr(const qemu_plugin_insn*);

__attribute__((visibility("default"))) extern const int qemu_plugin_version;
__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t, const qemu_info_t*,
                                                               int argc, char** argv);
}

const int qemu_plugin_version = 1;

namespace {

// One translation of a block of guest code. A block may be translated more than once; each
// translation counts its own runs.
struct Block {
  std::atomic<uint64_t> runs{0};  // by any thread, so atomic
  uint64_t instructions = 0;
  uintptr_t code = 0;  // where the host sees the first instruction, to name its function
  Block* next = nullptr;
};

struct Settings {
  std::string out;
  bool functions = false;
};

Settings settings;
std::atomic<Block*> blocks{nullptr};

void on_run(unsigned int /*vcpu_index*/, void* block) {
  static_cast<Block*>(block)->runs.fetch_add(1, std::memory_order_relaxed);
}

void on_translation(qemu_plugin_id_t /*id*/, qemu_plugin_tb* tb) {
  auto* block = new Block;
  block->instructions = qemu_plugin_tb_n_insns(tb);
  block->code = reinterpret_cast<uintptr_t>(qemu_plugin_insn_haddr(qemu_plugin_tb_get_insn(tb, 0)));
  block->next = blocks.load(std::memory_order_relaxed);
  while (!blocks.compare_exchange_weak(block->next, block)) {
  }
  qemu_plugin_register_vcpu_tb_exec_cb(tb, on_run, QEMU_PLUGIN_CB_NO_REGS, block);
}

// A file mapped into the process, as /proc/self/maps lists it.
struct Mapping {
  uintptr_t start;
  uintptr_t end;
  uint64_t offset;
  std::string path;
};

std::vector<Mapping> read_mappings() {
  std::vector<Mapping> mappings;
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return mappings;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long start, end, offset;
    int path_at = 0;
    if (std::sscanf(line, "%lx-%lx %*s %lx %*s %*s %n", &start, &end, &offset, &path_at) < 3) {
      continue;
    }
    std::string path = line + path_at;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.starts_with('/')) mappings.push_back({start, end, offset, path});
  }
  std::fclose(maps);
  return mappings;
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 ? plain.get() : name;
}

// The functions of one ELF file, found by the offset of an instruction in that file.
class SymbolTable {
 public:
  explicit SymbolTable(const std::string& path) : file_(path.substr(path.rfind('/') + 1)) {
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) return;
    void* image = mmap(nullptr, status.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (image == MAP_FAILED) return;
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (status.st_size > EI_NIDENT && std::memcmp(bytes, ELFMAG, SELFMAG) == 0) {
      if (bytes[EI_CLASS] == ELFCLASS32) load<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr, Elf32_Sym>(bytes);
      if (bytes[EI_CLASS] == ELFCLASS64) load<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr, Elf64_Sym>(bytes);
    }
    munmap(image, status.st_size);
    std::sort(functions_.begin(), functions_.end(),
              [](const Function& a, const Function& b) { return a.address < b.address; });
  }

  // Code outside every known function, as in a stripped library, is named by its file alone.
  std::string name(uint64_t offset) const {
    uint64_t address = offset;
    for (const Segment& segment : segments_) {
      if (offset >= segment.offset && offset - segment.offset < segment.size) {
        address = offset - segment.offset + segment.address;
      }
    }
    auto after = std::upper_bound(functions_.begin(), functions_.end(), address,
                                  [](uint64_t a, const Function& f) { return a < f.address; });
    if (after == functions_.begin()) return file_;
    // Functions written in assembly may give no size; they reach to the next one.
    const Function& function = *--after;
    if (function.size != 0 && address - function.address >= function.size) return file_;
    return file_ + ": " + function.name;
  }

 private:
  struct Segment {
    uint64_t offset, size, address;
  };
  struct Function {
    uint64_t address, size;
    std::string name;
  };

  template <class Header, class ProgramHeader, class SectionHeader, class Symbol>
  void load(const unsigned char* bytes) {
    const auto& header = *reinterpret_cast<const Header*>(bytes);
    const auto* programs = reinterpret_cast<const ProgramHeader*>(bytes + header.e_phoff);
    for (int i = 0; i < header.e_phnum; ++i) {
      if (programs[i].p_type == PT_LOAD) {
        segments_.push_back({programs[i].p_offset, programs[i].p_filesz, programs[i].p_vaddr});
      }
    }
    // Thumb functions have the lowest bit of their address set.
    const uint64_t thumb_bit = header.e_machine == EM_ARM ? 1 : 0;
    const auto* sections = reinterpret_cast<const SectionHeader*>(bytes + header.e_shoff);
    for (const uint32_t kind : {SHT_SYMTAB, SHT_DYNSYM}) {
      for (int i = 0; i < header.e_shnum; ++i) {
        if (sections[i].sh_type != kind) continue;
        const auto* symbols = reinterpret_cast<const Symbol*>(bytes + sections[i].sh_offset);
        const char* names =
            reinterpret_cast<const char*>(bytes + sections[sections[i].sh_link].sh_offset);
        for (size_t s = 0; s < sections[i].sh_size / sizeof(Symbol); ++s) {
          if ((symbols[s].st_info & 0xf) != STT_FUNC || symbols[s].st_value == 0) continue;
          functions_.push_back({symbols[s].st_value & ~thumb_bit, symbols[s].st_size,
                                demangle(names + symbols[s].st_name)});
        }
      }
      if (!functions_.empty()) return;  // the full table holds the dynamic one
    }
  }

  std::string file_;
  std::vector<Segment> segments_;
  std::vector<Function> functions_;
};

// The instructions run in each function, most first.
std::vector<std::pair<uint64_t, std::string>> by_function() {
  const std::vector<Mapping> mappings = read_mappings();
  std::map<std::string, SymbolTable> tables;
  std::map<std::string, uint64_t> counts;
  for (const Block* block = blocks.load(); block; block = block->next) {
    const uint64_t instructions = block->runs.load(std::memory_order_relaxed) * block->instructions;
    if (instructions == 0) continue;
    std::string name = "unmapped code";
    for (const Mapping& mapping : mappings) {
      if (block->code < mapping.start || block->code >= mapping.end) continue;
      const SymbolTable& table = tables.try_emplace(mapping.path, mapping.path).first->second;
      name = table.name(block->code - mapping.start + mapping.offset);
      break;
    }
    counts[name] += instructions;
  }
  std::vector<std::pair<uint64_t, std::string>> sorted;
  for (auto& [name, count] : counts) sorted.emplace_back(count, name);
  std::sort(sorted.rbegin(), sorted.rend());
  return sorted;
}

void on_exit(qemu_plugin_id_t /*id*/, void* /*userdata*/) {
  FILE* out = std::fopen(settings.out.c_str(), "w");
  if (!out) return;
  uint64_t total = 0;
  for (const Block* block = blocks.load(); block; block = block->next) {
    total += block->runs.load(std::memory_order_relaxed) * block->instructions;
  }
  std::fprintf(out, "total %llu\n", static_cast<unsigned long long>(total));
  if (settings.functions) {
    for (const auto& [count, name] : by_function()) {
      std::fprintf(out, "%llu %s\n", static_cast<unsigned long long>(count), name.c_str());
    }
  }
  std::fclose(out);
}

}  // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* /*info*/, int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("out=")) {
      settings.out = argument.substr(4);
    } else if (argument == "functions=on") {
      settings.functions = true;
    } else {
      std::fprintf(stderr, "instruction counter: unknown argument %s\n", argv[i]);
      return 1;
    }
  }
  if (settings.out.empty()) {
    std::fprintf(stderr, "instruction counter: say where to write, as out=FILE\n");
    return 1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, on_translation);
  qemu_plugin_register_atexit_cb(id, on_exit, nullptr);
  return 0;
}
