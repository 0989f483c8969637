// work_copies.cpp - the run's copies in the work folder (see work_copies.h): their state before
// a run, the changed and the new ones after it with the offer to keep each, the copy kept
// whole, and the in-use test of a folder.
#include "work_copies.h"

#include <afxdlgs.h>
#include <zlib.h>

#include <algorithm>

#include "uihelpers.h"
#include "vennkit.h"

namespace {

CString JoinPath(LPCSTR folder, LPCSTR name) {
  CString s = folder ? folder : "";
  if (!s.IsEmpty() && s[s.GetLength() - 1] != '\\' && s[s.GetLength() - 1] != '/') s += '\\';
  return s + name;
}

CString FolderOf(LPCSTR path) {
  CString drive, folder;
  SplitPathStr(path, &drive, &folder, nullptr, nullptr);
  CString s = drive + folder;
  TrimPathSlashes(s);
  return s;
}

CString NameOf(LPCSTR path) {
  CString name, extension;
  SplitPathStr(path, nullptr, nullptr, &name, &extension);
  return name + extension;
}

BOOL IsFolder(LPCSTR path) {
  DWORD a = ::GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Size, write time and CRC-32 of a file; FALSE when it cannot be read.
BOOL ReadState(LPCSTR path, work_file_state* state) {
  HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL ok = ::GetFileInformationByHandle(h, &info);
  unsigned long crc = crc32(0L, Z_NULL, 0);
  static BYTE buffer[65536];
  DWORD got = 0;
  while (ok && ::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) crc = crc32(crc, buffer, got);
  ::CloseHandle(h);
  if (!ok) return FALSE;
  state->path = path;
  state->size = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
  state->written = info.ftLastWriteTime;
  state->crc = crc;
  return TRUE;
}

// Why the last Windows call failed, as the system says it.
CString LastErrorText(DWORD code) {
  char* text = nullptr;
  ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, (LPSTR)&text, 0, nullptr);
  CString s = text ? text : "";
  if (text) ::LocalFree(text);
  s.TrimRight();
  if (s.IsEmpty()) s.Format("Error %lu", (unsigned long)code);
  return s;
}

}  // namespace

std::vector<work_file_state> note_work_files(LPCSTR folder) {
  std::vector<work_file_state> files;
  if (!folder || !*folder) return files;
  WIN32_FIND_DATAA fd;
  HANDLE find = ::FindFirstFileA(JoinPath(folder, "*"), &fd);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    work_file_state state;
    if (ReadState(JoinPath(folder, fd.cFileName), &state)) files.push_back(state);
  } while (::FindNextFileA(find, &fd));
  ::FindClose(find);
  return files;
}

std::vector<CString> new_work_files(LPCSTR folder, const std::vector<work_file_state>& before) {
  std::vector<CString> made;
  for (const work_file_state& now : note_work_files(folder)) {
    bool noted = false;
    for (const work_file_state& old : before)
      if (old.path.CompareNoCase(now.path) == 0) noted = true;
    if (!noted) made.push_back(now.path);
  }
  std::sort(made.begin(), made.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
  return made;
}

std::vector<CString> changed_work_files(const std::vector<work_file_state>& before) {
  std::vector<CString> changed;
  for (const work_file_state& old : before) {
    work_file_state now;
    if (!ReadState(old.path, &now)) continue;
    if (now.size != old.size || now.crc != old.crc) changed.push_back(old.path);
  }
  return changed;
}

int keep_work_copy(LPCSTR source, LPCSTR target, CString* error) {
  CString ignored;
  if (!error) error = &ignored;
  if (!source || !target || !*target) {
    *error = "No file name";
    return 0;
  }
  const DWORD attributes = ::GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = "A folder has that name";
    return 0;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *error = "File is read-only";
    return 0;
  }
  char full[MAX_PATH], fullTarget[MAX_PATH];
  if (::GetFullPathNameA(source, MAX_PATH, full, nullptr) && ::GetFullPathNameA(target, MAX_PATH, fullTarget, nullptr) &&
      lstrcmpiA(full, fullTarget) == 0) {
    *error = "That is the copy in the work folder itself";
    return 0;
  }
  char scratch[FS_PATH_MAX];
  if (fs_native_scratch_name(target, scratch, sizeof scratch) != 0) {
    *error = "No name for a new file beside it";
    return 0;
  }
  const CString fresh = scratch;
  if (!::CopyFileA(source, fresh, TRUE)) {
    *error = LastErrorText(::GetLastError());
    ::DeleteFileA(fresh);
    return 0;
  }
  // The fresh file is whole: it must hold what the copy holds.
  work_file_state a, b;
  if (!ReadState(source, &a) || !ReadState(fresh, &b) || a.size != b.size || a.crc != b.crc) {
    *error = "The new file does not hold the whole copy";
    ::DeleteFileA(fresh);
    return 0;
  }
  if (fs_native_replace(fresh, target) != 0) {
    *error = LastErrorText(::GetLastError());
    ::DeleteFileA(fresh);
    return 0;
  }
  return 1;
}

namespace {

// The boxes that tell of one copy.  The offer, by what the run did to it (the copy's kind, its
// path); after a cancelled Save dialog (kind, path) and after a failed save (the file chosen,
// why, kind, path) the question again, since the copy is lost with the work folder otherwise.
const char* const kOfferText[] = {
    "%s\n%s\nwas changed during the run.  It is a copy in the work folder, "
    "which is emptied when the program ends.\n\nDo you want to keep it?",
    "The file\n%s\nwas made during the run.  It is a new file in the work folder, which is "
    "emptied when the program ends.\n\nDo you want to keep it?",
};
#define NOT_KEPT "%s\n%s\nhas not been kept.  It is lost when the program ends and empties the work folder."
const char kNotKeptText[] = NOT_KEPT "\n\nDo you want to keep it?";
const char kKeepFailedText[] = "Failed to save\n%s\n%s\n\n" NOT_KEPT "\n\nDo you want to keep it under another name?";
#undef NOT_KEPT

// Asks about one copy; Yes opens the Save dialog.  A dialog cancelled or a save that fails asks
// again, until the copy is kept or the user says No.
void OfferCopy(CWnd* owner, const CString& path, int made, LPCSTR start_folder) {
  const keep_offer offer = keep_offer_for(path);
  CString question = keep_offer_text(path, made);
  UINT icon = MB_ICONQUESTION;
  CString folder = start_folder ? start_folder : "";
  CString name = offer.name;
  while (MessageBoxFormat(owner, MB_YESNO | icon, "%s", (LPCSTR)question) == IDYES) {
    CFileDialog dialog(FALSE, offer.extension.IsEmpty() ? nullptr : (LPCSTR)offer.extension, name,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR, offer.filter,
                       owner);
    dialog.m_ofn.lpstrTitle = offer.title;
    if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) {
      question.Format(kNotKeptText, offer.what, (LPCSTR)path);
      icon = MB_ICONQUESTION;
      continue;
    }
    const CString target = dialog.GetPathName();
    CString error;
    if (keep_work_copy(path, target, &error)) return;
    question.Format(kKeepFailedText, (LPCSTR)target, (LPCSTR)error, offer.what, (LPCSTR)path);
    icon = MB_ICONERROR;
    folder = FolderOf(target);
    name = NameOf(target);
  }
}

}  // namespace

keep_offer keep_offer_for(LPCSTR path) {
  keep_offer offer;
  offer.name = NameOf(path);
  SplitPathStr(path, nullptr, nullptr, nullptr, &offer.extension);
  offer.extension.TrimLeft('.');
  // Only a .dsk is offered as a disk image; any other file (a snapshot, a screenshot, a file
  // without extension) as what it is, under its own name.
  const bool disk = offer.extension.CompareNoCase("dsk") == 0;
  offer.what = disk ? "The disk image" : "The file";
  offer.title = disk ? "Keep Disk Image As" : "Keep File As";
  offer.filter = disk ? "Disk images (*.dsk)|*.dsk|All files (*.*)|*.*||" : "All files (*.*)|*.*||";
  return offer;
}

CString keep_offer_text(LPCSTR path, int made) {
  CString text;
  if (made)
    text.Format(kOfferText[1], path);
  else
    text.Format(kOfferText[0], keep_offer_for(path).what, path);
  return text;
}

void offer_changed_copies(CWnd* owner, const std::vector<CString>& changed, const std::vector<CString>& made,
                          LPCSTR start_folder) {
  for (const CString& path : changed) OfferCopy(owner, path, 0, start_folder);
  for (const CString& path : made) OfferCopy(owner, path, 1, start_folder);
}

CString keep_start_folder(LPCSTR output_folder, LPCSTR work_folder, LPCSTR original) {
  CString output = output_folder ? output_folder : "";
  TrimPathSlashes(output);
  CString work = work_folder ? work_folder : "";
  TrimPathSlashes(work);
  if (!output.IsEmpty() && IsFolder(output) && output.CompareNoCase(work) != 0) return output;
  if (original && *original && *original != '<') {
    // A collection folder or folder package is itself the original's place.
    if (IsFolder(original)) {
      CString s = original;
      TrimPathSlashes(s);
      return s;
    }
    CString folder = FolderOf(original);
    if (!folder.IsEmpty() && IsFolder(folder)) return folder;
  }
  return CString();
}

int folder_in_use(LPCSTR folder) {
  if (!folder || !*folder) return 0;
  WIN32_FIND_DATAA fd;
  HANDLE find = ::FindFirstFileA(JoinPath(folder, "*"), &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int used = 0;
  do {
    if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
    const CString path = JoinPath(folder, fd.cFileName);
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      used = folder_in_use(path);
      continue;
    }
    // Opened alone: any other open of the file, in whatever process, refuses it.
    HANDLE h = ::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      ::CloseHandle(h);
    else
      used = ::GetLastError() == ERROR_SHARING_VIOLATION;
  } while (!used && ::FindNextFileA(find, &fd));
  ::FindClose(find);
  return used;
}
