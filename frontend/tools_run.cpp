// tools_run.cpp - the batch tools of the main sheet (see main_sheet.h), run by Go on the Tools
// page with the log page showing: tool 0 ExtractDisk (a disk image's files into a folder, BASIC
// programs also as listings), tool 1 CreateDisk (a new image from files), tool 2
// ImportPackages with ConvertPackages (a folder of packages into a collection with its game
// database), tool 3 ExploreInConsole (the console shell in a console window).
#include <afxres.h>
#include <stdio.h>
#include <windows.h>

#include "amsdos.h"
#include "app.h"
#include "basic_lister.h"
#include "console_shell.h"
#include "main_sheet.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"

namespace {

const size_t kCopyBufferSize = 131072;

fs_context* Context() {
  CApp* app = get_app();
  return app ? app->m_pWorkFolder : nullptr;
}

const char* const* Keywords() {
  CApp* app = get_app();
  return app && app->m_pKeywords ? app->m_pKeywords : basic_keywords;
}

// ---- tool 0 ------------------------------------------------------------------------------------

// The listing of a program written as `listing` in the folder: made whole in memory first,
// then copied in as any extracted file is (a fresh file beside an older listing, which it
// replaces only once complete; a copy that fails leaves nothing of itself).  Non-zero when
// the listing is there whole.
int WriteListing(fs_system* folder, const char* listing, const uint8_t* program, size_t length) {
  fs_system* memory = fs_mem_ops.open(folder->context, nullptr, "LISTING", 0, nullptr);
  if (!memory) return 0;
  int ok = 0;
  if (fs_file* text = memory->ops->open_file(memory, "LISTING", FS_MODE_MAKE, nullptr)) {
    basic_list_program(program, length, Keywords(), fs_printf_to, text);
    text->ops->close(&text);
    ok = fs_copy_file(folder, memory, listing, "LISTING", nullptr) != 0;
  }
  memory->ops->release(&memory);
  return ok;
}

// After each file copied out of the image: a BASIC program (a valid AMSDOS header of type 0 or
// 1) also gets its listing beside it, named like it with ".txt" added.  A listing that cannot
// be written whole fails that file's copy in the log (the program itself stays); the copy
// goes on with the next file.
int extract_callback(fs_system* target, const char* target_name, void* user) {
  (void)user;
  fs_file* f = target->ops->open_file(target, target_name, FS_MODE_READ, nullptr);
  if (!f) return 1;
  uint8_t header[AMSDOS_HEADER_SIZE];
  const size_t got = f->ops->read(f, header, sizeof header);
  if (got != sizeof header ||
      (header[AMSDOS_TYPE] != AMSDOS_TYPE_BASIC && header[AMSDOS_TYPE] != AMSDOS_TYPE_PROTECTED_BASIC) ||
      !amsdos_header_valid(header, (int)sizeof header)) {
    f->ops->close(&f);
    return 1;
  }
  const int64_t size = f->ops->length(f);
  // The program is the smaller of what follows the header and the header's data length.
  int64_t length = size - AMSDOS_HEADER_SIZE;
  const int64_t logical = header[AMSDOS_LOGICAL_LENGTH] | (header[AMSDOS_LOGICAL_LENGTH + 1] << 8);
  if (logical < length) length = logical;
  if (length < 0) length = 0;
  uint8_t* program = (uint8_t*)malloc((size_t)length + 1);
  // The length query may leave the position anywhere: the program follows the header.
  if (!program || f->ops->seek(f, AMSDOS_HEADER_SIZE, FS_SEEK_SET) != 0) {
    free(program);
    f->ops->close(&f);
    return 1;
  }
  size_t have = 0;
  while (have < (size_t)length) {
    size_t n = f->ops->read(f, program + have, (size_t)length - have);
    if (n == 0) break;
    have += n;
  }
  f->ops->close(&f);
  char listing[FS_PATH_MAX];
  int ok = 1;
  if (snprintf(listing, sizeof listing, "%s.txt", target_name) < (int)sizeof listing) {
    ok = WriteListing(target, listing, program, have);
    if (!ok) {
      // The copy's "failed" follows in the log, with this note of what is missing (or, when
      // the listing could not replace an older one, where the new one was kept).
      if (!fs_replace_note()[0]) {
        char full[FS_PATH_MAX];
        fs_full_path(target, full, sizeof full, target->separator, listing);
        fs_set_replace_note("the listing %s could not be written", full);
      }
    }
  }
  free(program);
  return ok;
}

// ---- tool 3 ------------------------------------------------------------------------------------

// The console's control events reach ExploreCtrlHandler on a thread of the system's.  Ctrl+C
// and Ctrl+Break end the console session (all its nested sessions) and the sheet comes back;
// closing the console (or logging off) ends the program through its normal end, which keeps
// the sheet's settings and empties the work folder.  The handler only sets the flags and
// completes the line being read, so the waiting read returns and sees them.
volatile LONG g_explore_active; // a console session runs
volatile LONG g_explore_stop;   // the session ends at its next read
volatile LONG g_explore_close;  // the console goes: the program ends
HANDLE g_explore_input = INVALID_HANDLE_VALUE;  // the console's input, for the line end
HANDLE g_explore_ended;         // manual-reset: the program has run its end
// The system ends a process this long after its close event at the latest; the handler
// waits no longer for the program's end.
const DWORD kCloseWaitMs = 4500;

void CompleteConsoleLine() {
  if (g_explore_input == INVALID_HANDLE_VALUE) return;
  INPUT_RECORD keys[2];
  memset(keys, 0, sizeof keys);
  for (int i = 0; i < 2; i++) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    keys[i].Event.KeyEvent.uChar.AsciiChar = '\r';
  }
  DWORD written = 0;
  ::WriteConsoleInputA(g_explore_input, keys, 2, &written);
}

// Registered once and never removed: one key press may bring its event twice, the second
// after the session has ended, and without this handler the system's default one would end the
// process.  Outside a session an event is only taken.
BOOL WINAPI ExploreCtrlHandler(DWORD event) {
  if (!g_explore_active) return TRUE;
  const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (closing) ::InterlockedExchange(&g_explore_close, 1);
  ::InterlockedExchange(&g_explore_stop, 1);
  CompleteConsoleLine();
  // The process ends when this returns from a close event: give the program its end first.
  if (closing && g_explore_ended) ::WaitForSingleObject(g_explore_ended, kCloseWaitMs);
  return TRUE;
}

char* ReadConsoleLine(void* user, char* buffer, int size) {
  console_session* s = (console_session*)user;
  fs_file* in = s->context ? s->context->console_in : nullptr;
  if (g_explore_stop) return nullptr;
  char* line = in && in->ops->read_line ? in->ops->read_line(in, buffer, size) : nullptr;
  // A line completed by the control handler (or one read as it came) is not run.
  return g_explore_stop ? nullptr : line;
}

// The Explore tool's session: lines from the console; the outermost one first runs the
// start-up script.
class CExploreSession : public console_session {
 public:
  CExploreSession(fs_context* context, LPCSTR script) : m_strScript(script ? script : "") {
    console_session_init(this, context);
  }
  int run(const char* path, fs_system* container) override {
    return console_session_run(this, path, container, container ? nullptr : (LPCSTR)m_strScript, ReadConsoleLine,
                               this);
  }
  console_session* new_session() override { return new CExploreSession(context, nullptr); }
  CString m_strScript;
};

// "ExploreScript" of the "Settings" section (empty by default, written back when missing).
CString ReadExploreScript() {
  CApp* app = get_app();
  HKEY key = app ? app->GetSectionKey(settings_keys[SK_SETTINGS]) : nullptr;
  if (!key) return "";
  profile_store* s = profile_open_key(key);
  if (!s) {
    ::RegCloseKey(key);
    return "";
  }
  char buffer[1024];
  CString script;
  if (s->read_string(s, settings_keys[SK_EXPLORE_SCRIPT], buffer, sizeof buffer - 1, "") > 0) {
    buffer[sizeof buffer - 1] = 0;
    script = buffer;
  }
  s->close(&s);
  return script;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tool 0: the files of a disk image into a folder.

int CTarnwickPropertySheet::ExtractDisk() {
  fs_context* context = Context();
  const CString input = m_pTools->m_fields[0].m_strText;
  const CString output = m_pTools->m_fields[1].m_strText;
  fs_system* image = context ? fs_dsk_ops.open(context, nullptr, input, 0, nullptr) : nullptr;
  if (!image) {
    m_pLog->Print("Failed to open %s\n", (LPCSTR)input);
    return 0;
  }
  fs_system* folder = fs_native_ops.open(context, nullptr, output, 0, nullptr);
  if (!folder) {
    image->ops->release(&image);
    m_pLog->Print("Failed to open %s\n", (LPCSTR)output);
    return 0;
  }
  fs_copy_options options;
  memset(&options, 0, sizeof options);
  options.recursive = 1;
  options.overwrite_always = 1;
  options.message = CTarnwickPropertyPage_Edit::PrintTo;
  options.message_user = m_pLog;
  options.transfer.buffer = m_pCopyBuffer;
  options.transfer.buffer_size = m_pCopyBuffer ? kCopyBufferSize : 0;
  options.transfer.after_target = extract_callback;
  const int ok = fs_copy_files(folder, "", image, "*.*", &options);
  folder->ops->release(&folder);
  image->ops->release(&image);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Tool 1: a new disk image from files.

int CTarnwickPropertySheet::CreateDisk() {
  fs_context* context = Context();
  const CString output = m_pTools->m_fields[3].m_strText;
  CStringArray names;
  CTarnwickPropertyPage_Tools::SplitNames(m_pTools->m_fields[2].m_strText, names);
  // A new data disk of 42 tracks.
  fs_system* image = context ? fs_dsk_ops.open(context, nullptr, output, 2, nullptr) : nullptr;
  if (!image) {
    m_pLog->Print("Failed to open %s\n", (LPCSTR)output);
    return 0;
  }
  fs_system* all = fs_native_ops.open(context, nullptr, "", 0, nullptr);
  if (!all) {
    image->ops->release(&image);
    return 0;
  }
  fs_transfer_options transfer;
  memset(&transfer, 0, sizeof transfer);
  transfer.buffer = m_pCopyBuffer;
  transfer.buffer_size = m_pCopyBuffer ? kCopyBufferSize : 0;
  int ok = 1;
  if (names.GetSize() == 1 && names[0].Find('*') >= 0) {
    fs_copy_options options;
    memset(&options, 0, sizeof options);
    options.overwrite_always = 1;
    options.message = CTarnwickPropertyPage_Edit::PrintTo;
    options.message_user = m_pLog;
    options.transfer = transfer;
    ok = fs_copy_files(image, "", all, names[0], &options);
  } else {
    // The disk's name of each file copied, upper case, with the file it came from: another
    // file whose name the disk packs alike (LONGFILE1.BAS and LONGFILE2.BAS are both
    // LONGFILE.BAS) would replace the first one.
    CMapStringToString copied;
    for (int i = 0; i < names.GetSize(); i++) {
      CString name, extension;
      SplitPathStr(names[i], nullptr, nullptr, &name, &extension);
      const CString target = name + extension;
      m_pLog->Print("%s -> %s ...", (LPCSTR)target, image->path);
      fs_info info;
      CString stored, first;
      if (image->ops->stat(image, target, &info) == 0) {
        stored = info.name;
        stored.MakeUpper();
        if (copied.Lookup(stored, first) && first.CompareNoCase(names[i]) != 0) {
          CString firstName, firstExtension;
          SplitPathStr(first, nullptr, nullptr, &firstName, &firstExtension);
          m_pLog->Print("%s and %s have the same name on the disc\n", (LPCSTR)(firstName + firstExtension),
                        (LPCSTR)target);
          ok = 0;
          continue;
        }
      }
      const int done = fs_copy_file(image, all, target, names[i], &transfer) != 0;
      m_pLog->Print("%s\n", done ? "" : "failed");
      if (!done) ok = 0;
      if (done && image->ops->stat(image, target, &info) == 0) {
        stored = info.name;
        stored.MakeUpper();
        copied.SetAt(stored, names[i]);
      }
    }
  }
  all->ops->release(&all);
  // Releasing the image writes it into its file: the files copied above are on the disc only
  // when that write completed.
  const unsigned failuresBefore = fs_write_failures();
  image->ops->release(&image);
  if (fs_write_failures() != failuresBefore) {
    m_pLog->Print("Failed to write %s\n", (LPCSTR)output);
    ok = 0;
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Tool 3: the console shell in a console window.

int CTarnwickPropertySheet::ExploreInConsole() {
  fs_context* context = Context();
  if (!context) return 0;
  const CString path = m_pTools->m_fields[6].m_strText;
  const CString script = ReadExploreScript();
  const BOOL made = ::AllocConsole();
  // The context's console files reach the new console ("$CONIN", "$CONOUT" open it anew).  A
  // console made here is the session's whatever standard streams the program inherited (a
  // start with its input from an empty file or its output to a pipe would otherwise read
  // nothing and write where nobody looks).
  context->console_window = made;
  fs_context_open_console(context);
  g_explore_stop = 0;
  g_explore_close = 0;
  if (!g_explore_ended) g_explore_ended = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_explore_input = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  static BOOL s_handler = FALSE;
  if (!s_handler) s_handler = ::SetConsoleCtrlHandler(ExploreCtrlHandler, TRUE);
  g_explore_active = 1;
  ShowWindow(SW_HIDE);
  int opened;
  {
    CExploreSession session(context, script);
    opened = session.run(path, nullptr);
  }
  if (g_explore_close) {
    // The console is going and the system ends the process soon: the sheet ends as by
    // Cancel, and the program's end runs while the handler waits.  The console is left as it
    // is (the system's handler thread holds it meanwhile).
    PostMessage(WM_COMMAND, IDCANCEL);
    return opened;
  }
  g_explore_active = 0;
  const HANDLE input = g_explore_input;
  g_explore_input = INVALID_HANDLE_VALUE;
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  ShowWindow(SW_SHOW);
  if (made) ::FreeConsole();
  context->console_window = 0;
  fs_context_open_console(context);
  return opened;
}

void explore_console_program_ended() {
  if (g_explore_ended) ::SetEvent(g_explore_ended);
}

// ---------------------------------------------------------------------------------------------
// Tool 2: a folder of packages into a collection.

namespace {

const char kDizName[] = "file_id.diz";

// The 71 dashes that frame a "file_id.diz".
CString DizLine() { return CString('-', 71); }

// The label of string 1191's entry in upper case with ':' (TITLE 0, TYPE 4, COMMENTS 11).
CString DizLabel(int index) {
  CString label = LoadStringPart(IDS_DIZ_LABELS, index);
  label.MakeUpper();
  return label + ":";
}

CString TimeText(time_t when) {
  char text[32] = "";
  if (struct tm* local = localtime(&when)) strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  return text;
}

// Characters that a file name may not hold become '_'.
CString SafeFileName(const CString& name) {
  CString out = name;
  for (LPCSTR bad = FindInvalidFileNameChar(out, TRUE, 0); bad && *bad; bad = FindInvalidFileNameChar(out, TRUE, 0))
    out.SetAt((int)(bad - (LPCSTR)out), '_');
  return out;
}

CString Join(const CString& folder, const CString& name) { return folder.IsEmpty() ? name : folder + "\\" + name; }

CString LastPart(const CString& path) {
  int cut = path.ReverseFind('\\');
  int other = path.ReverseFind('/');
  if (other > cut) cut = other;
  return cut >= 0 ? path.Mid(cut + 1) : path;
}

time_t TimeOf(fs_system* fs, LPCSTR name) {
  fs_info info;
  return fs && fs->ops->stat(fs, name, &info) == 0 ? info.written : 0;
}

int64_t SizeOf(fs_system* fs, LPCSTR name) {
  fs_info info;
  return fs && fs->ops->stat(fs, name, &info) == 0 ? info.size : 0;
}

// Files and bytes written by a tree copy.
struct CopyCount {
  int files;
  int64_t bytes;
};

// Counted on the source's side: a zip being written cannot tell its members' sizes.
int CountCopied(fs_system* source, const char* source_name, void* user) {
  fs_info info;
  CopyCount* count = (CopyCount*)user;
  if (source->ops->stat(source, source_name, &info) == 0 && !(info.attributes & FS_ATTR_FOLDER)) {
    count->files++;
    count->bytes += info.size;
  }
  return 1;
}

int CopyTree(fs_system* target, const CString& folder, fs_system* source, LPCSTR pattern, CopyCount* count,
             void* buffer) {
  fs_copy_options options;
  memset(&options, 0, sizeof options);
  options.recursive = 1;
  options.overwrite_always = 1;
  options.transfer.buffer = buffer;
  options.transfer.buffer_size = buffer ? kCopyBufferSize : 0;
  options.transfer.after_source = CountCopied;
  options.transfer.user = count;
  return fs_copy_files(target, folder, source, pattern, &options);
}

// An image's files into the package folder, under "DISK<n + 1>" when the package has more
// than one disk; non-zero when every file was copied.
int copy_tree_to_disk_folders(int n, fs_system* image, int disks, fs_system* output, const CString& folder,
                              CopyCount* count, void* buffer) {
  CString target = folder;
  if (disks > 1) {
    CString disk;
    disk.Format("DISK%d", n + 1);
    target = Join(folder, disk);
    output->ops->make_dir(output, target, time(nullptr));
  }
  return CopyTree(output, target, image, "*.*", count, buffer);
}

// An image that may be taken apart: it opens, passes the CP/M check, and has no system
// tracks unless those may go too.
int CanExtract(fs_system* image, int systemDisks) {
  if (!image || !image->ops->check || !image->ops->check(image)) return 0;
  return systemDisks || image->ops->stat(image, "SYSTEMTRACKS", nullptr) != 0;
}

// A "file_id.diz" written into a folder of a file system that no package owns.
int WriteDiz(fs_system* fs, const CString& folder, const CString& text, time_t when) {
  CGamePackage holder;
  holder.m_pFS = fs;
  int ok = write_file_id_diz(text, &holder, folder.IsEmpty() ? nullptr : (LPCSTR)folder, when);
  holder.m_pFS = nullptr;
  return ok;
}

// A title that names no folder of its own: "." and ".." (the type folder's parent would get
// the package) and any other run of dots and blanks, which Windows cuts to the folder itself.
BOOL DotsOnly(const CString& name) { return !name.IsEmpty() && name.SpanIncluding(". ") == name; }

BOOL SamePath(const CString& a, const CString& b) {
  CString x = GetFullPathNameStr(a), y = GetFullPathNameStr(b);
  TrimPathSlashes(x);
  TrimPathSlashes(y);
  return x.CompareNoCase(y) == 0;
}

}  // namespace

int CTarnwickPropertySheet::ImportPackages() {
  CWaitCursor wait;
  const time_t start = time(nullptr);
  fs_context* context = Context();
  const CString input = m_pTools->m_fields[4].m_strText;
  const CString output = m_pTools->m_fields[5].m_strText;
  CString extension, title;
  SplitPathStr(output, nullptr, nullptr, &title, &extension);
  // The report names what was written: the output as given, but for another ".dbf" name
  // the folder's own database, which is the one written (named as the folder holds it).
  CString written = output, databaseFolder;
  BOOL otherName = FALSE;
  fs_system* out = nullptr;
  if (!context) {
  } else if (IsDirectory(output)) {
    out = fs_native_ops.open(context, nullptr, output, 0, nullptr);
    CString folder = output;
    TrimPathSlashes(folder);
    SplitPathStr(folder, nullptr, nullptr, &title, nullptr);
  } else if (extension.CompareNoCase(".zip") == 0) {
    out = fs_zip_ops.open(context, nullptr, output, 1, nullptr);
  } else if (extension.CompareNoCase(".dbf") == 0) {
    CString drive, folder, name;
    SplitPathStr(output, &drive, &folder, &name, nullptr);
    out = fs_native_ops.open(context, nullptr, drive + folder, 0, nullptr);
    databaseFolder = drive + folder;
    if ((name + extension).CompareNoCase(kGameDbName) != 0) {
      otherName = TRUE;
      written = MakePathStr(drive, folder, kGameDbName, nullptr);
    }
  }
  int packages = 0, converted = 0;
  CStringArray failures;
  BOOL done = out != nullptr;
  if (!out) {
    MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to open %s", (LPCSTR)output);
  } else {
    fs_system* db = fs_mem_ops.open(context, nullptr, "DATABASE", 0, nullptr);
    fs_system* scratch = fs_mem_ops.open(context, nullptr, "SCRATCH", 0, nullptr);
    CGameTable table;
    stream_table io;
    if (db) {
      fs_system* templ = fs_open_resource(context, &fs_zip_ops, MAKEINTRESOURCEA(IDR_ZIP_TEMPLATE), "zip", nullptr);
      if (!templ || !fs_copy_files(db, "", templ, "*.*", nullptr)) {
        m_pLog->Print("%s...failed\n", kGameDbName);
        done = FALSE;
      }
      if (templ) templ->ops->detach(&templ);
      fs_stream_table(&io, db);
      table.OpenListed(kGameDbName, &io, 0, 0);
    }
    if (!scratch || !ConvertPackages(out, input, &table, scratch, &packages, &converted, failures)) done = FALSE;
    table.Close();
    // The database reaches the output whole, or the run has failed.
    if (!db || !fs_copy_files(out, "", db, "*.*", nullptr)) {
      m_pLog->Print("%s...failed\n", kGameDbName);
      done = FALSE;
    }
    CString text;
    text.Format("%s\n%-*s%s\n%-*s%s\n%-*sGenerated by %s (%s)\n%s\n", (LPCSTR)DizLine(), 14, (LPCSTR)DizLabel(0),
                (LPCSTR)title, 14, (LPCSTR)DizLabel(4), kind_name(PACKAGE_COLLECTION), 14, (LPCSTR)DizLabel(11),
                (LPCSTR)m_strCaption, (LPCSTR)TimeText(start), (LPCSTR)DizLine());
    if (!WriteDiz(out, "", text, start)) {
      m_pLog->Print("%s...failed\n", kDizName);
      done = FALSE;
    }
    if (scratch) scratch->ops->release(&scratch);
    if (db) db->ops->release(&db);
    // A zip collection is written now: a failure there is the run's failure.
    const unsigned failuresBefore = fs_write_failures();
    out->ops->release(&out);
    if (fs_write_failures() != failuresBefore) done = FALSE;
    if (otherName) {
      const CString database = CollectionDatabaseIn(databaseFolder);
      if (!database.IsEmpty()) written = database;
    }
  }
  const int spent = (int)(time(nullptr) - start);
  m_pLog->Print("%s: File %s : Imported %d packages (converted %d)\nTime spent = %02d:%02d\n", done ? "Done" : "Failed",
                (LPCSTR)written, packages, converted, spent / 60, spent % 60);
  if (failures.GetSize() > 0) {
    m_pLog->Print("Error report:\n");
    for (int i = 0; i < failures.GetSize(); i++)
      m_pLog->Print("%s%s", (LPCSTR)failures[i], (i + 1) % 6 == 0 ? "\n" : ", ");
    // The next run's log starts on a line of its own.
    if (failures.GetSize() % 6 != 0) m_pLog->Print("\n");
  }
  return done;
}

int CTarnwickPropertySheet::ConvertPackages(fs_system* output, LPCSTR input, CGameTable* table, fs_system* scratch,
                                            int* packages, int* converted, CStringArray& failures) {
  fs_context* context = Context();
  fs_system* in = context ? fs_native_ops.open(context, nullptr, input, 0, nullptr) : nullptr;
  if (!in) return 0;
  int allCopied = 1;
  const int extractContents = m_pTools->m_bOptions[0];
  const int systemDisks = m_pTools->m_bOptions[1];
  const int recursive = m_pTools->m_bOptions[2];
  const CString outputPath = m_pTools->m_fields[5].m_strText;
  // The listing first: the conversion writes while it walks.
  CArray<fs_info, const fs_info&> entries;
  fs_info info;
  if (fs_find* find = in->ops->find_first(in, "*.*", &info)) {
    do entries.Add(info);
    while (fs_find_next(find, &info) == 0);
    fs_find_close(&find);
  }
  for (int e = 0; e < entries.GetSize(); e++) {
    const fs_info& entry = entries[e];
    const CString full = Join(in->path, entry.name);
    // The collection being written is never converted again.
    if (SamePath(full, outputPath)) continue;
    if (entry.attributes & FS_ATTR_FOLDER) {
      if (fs_is_dot(entry.name) || !recursive) continue;
      if (!ConvertPackages(output, full, table, scratch, packages, converted, failures)) allCopied = 0;
      continue;
    }
    m_pLog->Print("%s...", entry.name);
    CGamePackage package;
    if (!package.Open(context, entry.name, in, 0) || package.m_nKind == PACKAGE_NONE) {
      m_pLog->Print("unrecognized file format\n");
      failures.Add(entry.name);
      continue;
    }
    const int kind = package.m_nKind;
    if (kind == PACKAGE_COLLECTION) {
      m_pLog->Print("wrong file format\n");
      failures.Add(entry.name);
      package.Close();
      continue;
    }
    if (table->IsOpen()) table->NextRecord(1);
    CGameRecord& record = table->m_record;
    if (!table->IsOpen()) record.Clear();
    if (kind == PACKAGE_CLASSIC || kind == PACKAGE_TARNWICK) {
      CString text;
      DizParsed parsed;
      if (read_file_id_diz(&package, text)) {
        parsed.text = text;
        if (parse_file_id_diz(&parsed)) {
          record.FromDiz(parsed.values);
          normalise_title(record.m_strTitle);
          normalise_title(record.m_strCompany);
          char buffer[256];
          snprintf(buffer, sizeof buffer, "%s", (LPCSTR)record.m_strType);
          if (pairlist_lookup(m_pTypeMap, buffer, sizeof buffer)) record.m_strType = buffer;
          snprintf(buffer, sizeof buffer, "%s", (LPCSTR)record.m_strSubtype);
          if (pairlist_lookup(m_pSubtypeMap, buffer, sizeof buffer)) record.m_strSubtype = buffer;
          m_pLog->Print("%s...\n", (LPCSTR)record.m_strTitle);
        }
      }
    } else {
      record.m_strType = "Uncategorized";
    }
    record.m_nDisks = 1;
    CString fileTitle;
    SplitPathStr(entry.name, nullptr, nullptr, &fileTitle, nullptr);
    // A title of dots names no folder: the package is named after its file instead.
    if (DotsOnly(record.m_strTitle)) record.m_strTitle.Empty();
    if (DotsOnly(fileTitle)) fileTitle.Replace('.', '_');
    CString name = record.m_strTitle.IsEmpty() ? fileTitle : record.m_strTitle;
    if (record.m_strTitle.IsEmpty()) record.m_strTitle = name;
    if (record.m_strType.IsEmpty()) record.m_strType = "Uncategorized";
    name = SafeFileName(name);
    record.m_nSize = 0;
    record.m_bTarnwick = 1;
    // Where the package goes: a zip of its own in the scratch file system, or its type's
    // folder of the output.
    CGamePackage zip;
    fs_system* dest = output;
    CString folder;
    const CString zipName = name + ".zip";
    if (!recursive) {
      if (!zip.Open(context, zipName, scratch, 1)) {
        m_pLog->Print("failed\n");
        failures.Add(entry.name);
        continue;
      }
      dest = zip.m_pFS;
    } else {
      const CString type = safe_type_folder(record.m_strType);
      output->ops->make_dir(output, type, time(nullptr));
      folder = Join(type, name);
    }
    time_t noted = entry.written;
    CopyCount count = {0, 0};
    int copied = 1;  // every copy of this package succeeded
    if (kind == PACKAGE_CLASSIC) {
      const int disks = (int)package.m_disks.GetSize();
      record.m_nDisks = disks;
      for (int n = 0; n < disks; n++) {
        const CString image = package.m_disks[n];
        noted = TimeOf(package.m_pFS, image);
        fs_system* opened = record.m_bTarnwick && extractContents
                                ? fs_dsk_ops.open(context, package.m_pFS, image, 0, nullptr)
                                : nullptr;
        if (opened && !record.m_bProtected && CanExtract(opened, systemDisks)) {
          if (!folder.IsEmpty()) dest->ops->make_dir(dest, folder, time(nullptr));
          CopyCount one = {0, 0};
          if (!copy_tree_to_disk_folders(n, opened, disks, dest, folder, &one, m_pCopyBuffer)) copied = 0;
          count.files += one.files;
          count.bytes += one.bytes;
          m_pLog->Print("%d files extracted...", one.files);
        } else {
          if (n == 0) record.m_bTarnwick = 0;
          record.m_nSize += (int)SizeOf(package.m_pFS, image);
          if (!folder.IsEmpty()) dest->ops->make_dir(dest, folder, time(nullptr));
          CString target;
          if (record.m_bTarnwick)
            target.Format("DISK%d.dsk", n + 1);
          else
            target = LastPart(image);
          if (!fs_copy_file(dest, package.m_pFS, Join(folder, target), image, nullptr)) copied = 0;
          m_pLog->Print("keep in toto...");
        }
        if (opened) opened->ops->release(&opened);
      }
      if (!fs_copy_file(dest, package.m_pFS, Join(folder, kDizName), kDizName, nullptr)) copied = 0;
    } else if (kind == PACKAGE_TARNWICK) {
      if (!folder.IsEmpty()) dest->ops->make_dir(dest, folder, time(nullptr));
      if (!CopyTree(dest, folder, package.m_pFS, "*", &count, m_pCopyBuffer)) copied = 0;
      record.m_nSize += (int)count.bytes;
      m_pLog->Print("%d files extracted...", count.files);
    } else {
      record.m_nDisks = 1;
      record.m_strTitle = name;
      noted = entry.written;
      if (record.m_bTarnwick && extractContents && CanExtract(package.m_pFS, systemDisks)) {
        if (!folder.IsEmpty()) dest->ops->make_dir(dest, folder, time(nullptr));
        if (!copy_tree_to_disk_folders(0, package.m_pFS, 1, dest, folder, &count, m_pCopyBuffer)) copied = 0;
        m_pLog->Print("%d files extracted...", count.files);
      } else {
        record.m_bTarnwick = 0;
        record.m_nSize += (int)entry.size;
        if (!folder.IsEmpty()) dest->ops->make_dir(dest, folder, time(nullptr));
        if (!fs_copy_file(dest, in, Join(folder, entry.name), entry.name, nullptr)) copied = 0;
        m_pLog->Print("keep in toto...");
      }
      CString text;
      text.Format("%s\n%-*s%s\n%-*sExtracted by %s (%s)\n%s\n", (LPCSTR)DizLine(), 14, (LPCSTR)DizLabel(0),
                  (LPCSTR)record.m_strTitle, 14, (LPCSTR)DizLabel(11), (LPCSTR)m_strCaption,
                  (LPCSTR)TimeText(time(nullptr)), (LPCSTR)DizLine());
      if (!WriteDiz(dest, folder, text, noted)) copied = 0;
    }
    package.Close();
    if (!recursive) {
      // The package's zip is written into the scratch file system, then moves to the output.
      const unsigned writeFailures = fs_write_failures();
      zip.Close();
      if (fs_write_failures() != writeFailures) copied = 0;
      if (noted && scratch->ops->set_time) scratch->ops->set_time(scratch, zipName, noted);
      if (!fs_copy_files(output, "", scratch, "*.*", nullptr)) copied = 0;
      scratch->ops->remove(scratch, zipName, 0);
    }
    if (!copied) {
      m_pLog->Print("failed");
      failures.Add(entry.name);
      allCopied = 0;
    }
    (*packages)++;
    if (record.m_bTarnwick) (*converted)++;
    if (table->IsOpen()) table->WriteRecord();
    m_pLog->Print("\n");
  }
  in->ops->release(&in);
  return allCopied;
}
