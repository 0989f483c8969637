// The road's logic without windows, on the collection and disk images that road_fixtures.sh
// makes with cpmtools, zip and python dbf: the runnable files and run lines of each disk, the
// run text, the drive images of every entry form (built-in disks, a collection's game, a plain
// zip, a zip whose image is stored under a name leaving the folder, a bare image, short paths),
// the MS-DOS program test, titles and the map sections of tarnbox.ini.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "basic_lister.h"
#include "full_drive.h"
#include "profile_store.h"
#include "road.h"

namespace {

std::string Fixtures() {
  char full[MAX_PATH];
  ::GetFullPathNameA(ROAD_FIXTURES, sizeof full, full, nullptr);
  return full;
}

struct Context {
  Context() {
    std::string work = Fixtures() + "\\work";
    ::CreateDirectoryA(work.c_str(), nullptr);
    context = fs_open_context(work.c_str());
  }
  ~Context() { fs_close_context(&context); }
  fs_context* context;
};

// A fresh output folder under the fixtures.
std::string Output(const char* name) {
  std::string out = Fixtures() + "\\out-" + name;
  std::string cmd = out + "\\*";
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(cmd.c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do ::DeleteFileA((out + "\\" + fd.cFileName).c_str());
    while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  ::CreateDirectoryA(out.c_str(), nullptr);
  return out;
}

std::vector<std::string> Listing(fs_context* context, const std::string& image) {
  std::vector<std::string> names;
  fs_system* fs = fs_dsk_ops.open(context, nullptr, image.c_str(), 0, nullptr);
  if (!fs) return {"<no image>"};
  CStringArray files;
  collect_runnable_files(fs, files);
  fs->ops->release(&fs);
  for (int i = 0; i < files.GetSize(); i++) names.push_back((LPCSTR)files[i]);
  return names;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* in = fopen(path.c_str(), "rb");
  if (!in) return "<missing>";
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  fclose(in);
  return text;
}

}  // namespace

TEST(RoadRunnable, FilesAndRunLinesOfEachDisk) {
  Context c;
  ASSERT_TRUE(c.context);
  struct Case {
    const char* image;
    std::vector<std::string> files;
    const char* first_line;
  } cases[] = {
      {"only", {"GAME"}, "RUN\"GAME <enter>"},
      {"intro", {"INTRO", "GAME"}, "RUN\"INTRO <enter>"},  // bas before bin, the text file dropped
      {"system", {"SYSTEMTRACKS"}, "|CPM <enter>"},
      {"data", {"DATA.XYZ"}, "RUN\"DATA.XYZ <enter>"},
      {"disc", {"DISC"}, "RUN\"DISC <enter>  (Arnor Utopia: Ctrl+NumEnter)"},
      {"empty", {}, nullptr},
      {"under", {}, nullptr},
      {"under2", {"GAME"}, "RUN\"GAME <enter>"},
      {"both", {"GAME", "GAME.BAS"}, "RUN\"GAME <enter>"},  // GAME beside GAME.BAS keeps it whole
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.image);
    std::string image = Fixtures() + "\\run\\" + k.image + ".dsk";
    std::vector<std::string> files = Listing(c.context, image);
    EXPECT_EQ(k.files, files);
    if (k.first_line && !files.empty()) {
      EXPECT_EQ(k.first_line, std::string(make_run_line(files[0].c_str(), 1)));
    }
  }
}

TEST(RoadRunnable, RunLinesAndText) {
  EXPECT_EQ("RUN\"GAME", std::string(make_run_line("GAME", 0)));
  EXPECT_EQ("RUN\"disc <enter>  (Arnor Utopia: Ctrl+NumEnter)", std::string(make_run_line("disc", 1)));
  EXPECT_EQ("RUN\"DISC", std::string(make_run_line("DISC", 0)));
  EXPECT_EQ("|CPM", std::string(make_run_line("systemtracks", 0)));
  // The word comes from the keyword table it is given.
  const char* keywords[BASIC_KEYWORD_COUNT];
  for (int i = 0; i < BASIC_KEYWORD_COUNT; i++) keywords[i] = basic_keywords[i];
  keywords[0xCA] = "LAUF";
  EXPECT_EQ("LAUF\"GAME", std::string(make_run_line("GAME", 0, keywords)));

  CStringArray files;
  EXPECT_EQ("\r\n\tNo files to run", std::string(make_run_text(files, "Zorblax")));
  files.Add("INTRO");
  EXPECT_EQ("\r\n\tTo run \"Zorblax\",\r\n\ttype this in the emulator window:\r\n\r\n\tRUN\"INTRO <enter>",
            std::string(make_run_text(files, "Zorblax")));
  files.Add("GAME");
  EXPECT_EQ("\r\n\tTo run \"Z\",\r\n\ttype this in the emulator window:\r\n\r\n\tRUN\"INTRO <enter>\r\n\tor\r\n\tRUN\"GAME <enter>",
            std::string(make_run_text(files, "Z")));
}

TEST(RoadRunnable, ExtensionClassesAndOrder) {
  struct Case {
    const char* ext;
    int cls;
  } cases[] = {{"", 3}, {nullptr, 3}, {"BAS", 2}, {"bas", 2}, {"Bin", 1}, {"TXT", 0}, {"BASIC", 0}};
  for (const Case& k : cases) EXPECT_EQ(k.cls, extension_class(k.ext)) << (k.ext ? k.ext : "null");
  int any = 0;
  EXPECT_LT(compare_runnable("Z", "A.BAS", &any), 0);
  EXPECT_EQ(1, any);
  any = 0;
  EXPECT_LT(compare_runnable("a.txt", "B.TXT", &any), 0);
  EXPECT_EQ(0, any);
}

TEST(RoadImages, EveryEntryForm) {
  Context c;
  ASSERT_TRUE(c.context);
  const std::string f = Fixtures();
  CGameCollection collection;
  ASSERT_TRUE(collection.Open(c.context, (f + "\\road.zip").c_str(), nullptr, 0));
  ASSERT_EQ(PACKAGE_COLLECTION, collection.m_nKind);
  struct Case {
    const char* name;
    std::string entry;
    bool package;
    bool ok;
    std::string image;  // relative to the output folder, or absolute when it starts with a drive
    const char* missing;
  } cases[] = {
      {"builtin", "<tarnbox>", false, true, "TARNBOX.dsk", ""},
      {"builtin-missing", "<nothere>", false, false, "", "NOTHERE"},
      // A name that is no plain name never reaches the file system.
      {"builtin-odd", "<..\\X>", false, false, "", "..\\X"},
      {"collection", f + "\\road.zip", true, true, "Zorblax 1.dsk", ""},
      {"plain-zip", f + "\\plain.zip", false, true, "MINE.DSK", ""},
      // The image stored as ../../EVIL.DSK is no member the zip reader offers: no image, and
      // nothing is written outside the output folder.
      {"evil-zip", f + "\\evil.zip", false, false, "", ""},
      {"bare", f + "\\bare.dsk", false, true, f + "\\bare.dsk", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string out = Output(k.name);
    drive_source sources[2];
    sources[0].enabled = 1;
    sources[0].entry = k.entry.c_str();
    sources[0].package = k.package ? &collection : nullptr;
    sources[0].title = "Zorblax";
    sources[0].folder = "Arcade";
    sources[1].enabled = 0;
    CString images[2];
    prepare_failure failure;
    int ok = prepare_drive_images(c.context, sources, out.c_str(), 0, images, &failure, nullptr);
    EXPECT_EQ(k.ok, ok != 0);
    EXPECT_EQ(k.missing, std::string(failure.missing_disk));
    if (!k.ok) {
      EXPECT_EQ(0, failure.drive);
      EXPECT_FALSE(Exists(out + "\\NOTHERE.dsk"));
      EXPECT_FALSE(Exists(f + "\\X.dsk"));
      continue;
    }
    std::string want = k.image.size() > 1 && k.image[1] == ':' ? k.image : out + "\\" + k.image;
    EXPECT_EQ(want, std::string(images[0]));
    EXPECT_TRUE(Exists(want));
  }
  EXPECT_FALSE(Exists(f + "\\EVIL.DSK"));
  EXPECT_FALSE(Exists(Fixtures() + "\\..\\EVIL.DSK"));
  // The built-in disk holds the program's files: its two BASIC programs are offered.
  EXPECT_EQ((std::vector<std::string>{"COUNT", "HELLO", "COLOURS"}), Listing(c.context, f + "\\out-builtin\\TARNBOX.dsk"));
  // A built-in disk is a 40-track data disk: its header's track count.
  FILE* image = fopen((f + "\\out-builtin\\TARNBOX.dsk").c_str(), "rb");
  ASSERT_TRUE(image);
  unsigned char header[0x34] = {0};
  EXPECT_EQ(sizeof header, fread(header, 1, sizeof header, image));
  fclose(image);
  EXPECT_EQ(40, header[0x30]);
}

namespace {

std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return names;
}

// A chosen output folder for the tests: the question answers g_keepAnswer and notes what it was
// asked and which files lay in the image's folder meanwhile; the records live in a map.
int g_keepAnswer = 0;
struct Asked {
  std::string image;
  int causes;
  std::vector<std::string> files;  // in the image's folder while the question waits
};
std::vector<Asked> g_keepAsked;
std::map<std::string, output_image_record> g_records;
int AskKeep(LPCSTR image, int causes) {
  std::string folder = image;
  folder.resize(folder.rfind('\\'));
  g_keepAsked.push_back({image, causes, FolderFiles(folder)});
  return g_keepAnswer;
}
int LoadRecord(LPCSTR image, output_image_record* record) {
  auto it = g_records.find(image);
  if (it == g_records.end()) return 0;
  *record = it->second;
  return 1;
}
void SaveRecord(LPCSTR image, const output_image_record* record) { g_records[image] = *record; }
// The question for a file of a built-in disk's name that is no disk image: answers
// g_remakeAnswer and notes the file and the reason it was given.
int g_remakeAnswer = 0;
std::vector<std::pair<std::string, std::string>> g_remakeAsked;
int AskRemake(LPCSTR image, LPCSTR reason) {
  g_remakeAsked.push_back({image, reason});
  return g_remakeAnswer;
}
const chosen_output kChosen = {AskKeep, LoadRecord, SaveRecord, AskRemake};

void Append(const std::string& path, const char* text) {
  FILE* w = fopen(path.c_str(), "ab");
  ASSERT_TRUE(w);
  fputs(text, w);
  fclose(w);
}

void Write(const std::string& path, const std::string& bytes) {
  FILE* w = fopen(path.c_str(), "wb");
  ASSERT_TRUE(w);
  fwrite(bytes.data(), 1, bytes.size(), w);
  fclose(w);
}

// One drive A of an entry, with the package when there is one.
int PrepareA(fs_context* context, const std::string& entry, CGamePackage* package, const char* title,
             const char* folder, const std::string& out, const chosen_output* chosen, CString* image,
             CString* reason, int* declined = nullptr) {
  drive_source drives[2];
  drives[0].enabled = 1;
  drives[0].entry = entry.c_str();
  drives[0].package = package;
  drives[0].title = title;
  drives[0].folder = folder;
  drives[1].enabled = 0;
  CString images[2];
  prepare_failure failure;
  const int ok = prepare_drive_images(context, drives, out.c_str(), 0, images, &failure, nullptr, chosen);
  *image = images[0];
  *reason = failure.reason;
  if (declined) *declined = failure.declined;
  return ok;
}

}  // namespace

// An image taken out into a folder the user chose stays there: the next preparation of the same
// game asks before the package's copy replaces one that a game saved into, and asks nothing
// when the bytes are still the package's.  A Yes is remembered, also with what the runs after it
// save, until the image changes otherwise; a No replaces the image with the package's copy.
// While the question waits, nothing but the image lies in the folder.  Without a chosen folder
// (the work folder) the package's copy replaces it as before.  For a collection's game (an
// image built of its disk folder), a Classic package (an image copied out) and a plain zip (its
// image member copied out).
TEST(RoadImages, AnImageChangedInTheOutputFolderIsAskedAboutBeforeItIsReplaced) {
  Context c;
  ASSERT_TRUE(c.context);
  const std::string f = Fixtures();
  struct Source {
    const char* name;
    std::string entry;
    int package;        // 0 none, 1 package, 2 collection
    const char* image;  // in the output folder
  } sources[] = {
      {"collection", f + "\\road.zip", 2, "Zorblax 1.dsk"},
      {"classic", f + "\\src\\Alpha Mine.zip", 1, "Alpha Mine 1.dsk"},
      {"plain-zip", f + "\\plain.zip", 0, "MINE.DSK"},
  };
  enum { PRISTINE, SAVED };
  struct Step {
    const char* what;
    const char* save;            // appended to the image before this preparation, or null
    bool run;                    // the save was a run's (noted after it, as the main sheet does)
    bool chosen;                 // a chosen output folder, else the work folder
    int answer;
    int asked;                   // -1 not asked, else the causes asked about
    int result;                  // the image afterwards: PRISTINE the package's copy, SAVED as saved
  } steps[] = {
      {"first", nullptr, false, true, 1, -1, PRISTINE},
      {"unchanged", nullptr, false, true, 1, -1, PRISTINE},
      {"saved, run as it is", "SAVED BY THE GAME", false, true, 1, IMAGE_CHANGED, SAVED},
      {"saved, not asked again", nullptr, false, true, 1, -1, SAVED},
      {"the next run saves", "SAVED IN A RUN", true, true, 1, -1, SAVED},
      {"changed outside a run", "CHANGED BY HAND", false, true, 0, IMAGE_CHANGED, PRISTINE},
      {"saved, replaced", "SAVED AGAIN", false, true, 0, IMAGE_CHANGED, PRISTINE},
      {"saved, work folder", "SAVED ONCE MORE", false, false, 1, -1, PRISTINE},
  };
  for (const Source& src : sources) {
    SCOPED_TRACE(src.name);
    const std::string out = Output((std::string("keep-") + src.name).c_str());
    const std::string image = out + "\\" + src.image;
    g_records.clear();
    CGameCollection package;
    if (src.package) {
      ASSERT_TRUE(package.Open(c.context, src.entry.c_str(), nullptr, 0));
      ASSERT_EQ(src.package == 2, package.m_nKind == PACKAGE_COLLECTION);
    }
    std::string pristine;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      std::string saved = ReadAll(image);
      if (step.save) {
        saved += step.save;
        Append(image, step.save);
        if (step.run) {
          const CString played[2] = {image.c_str(), ""};
          note_output_images_after_run(c.context->root, &kChosen, played, 2);
        }
      }
      g_keepAsked.clear();
      g_keepAnswer = step.answer;
      CString given, reason;
      ASSERT_TRUE(PrepareA(c.context, src.entry, src.package ? &package : nullptr,
                           src.package == 2 ? "Zorblax" : "Alpha Mine", src.package == 2 ? "Arcade" : "", out,
                           step.chosen ? &kChosen : nullptr, &given, &reason))
          << (LPCSTR)reason;
      EXPECT_EQ(image, std::string(given));
      if (step.asked < 0) {
        EXPECT_TRUE(g_keepAsked.empty()) << "asked about " << g_keepAsked[0].image;
      } else {
        ASSERT_EQ(1u, g_keepAsked.size());
        EXPECT_EQ(image, g_keepAsked[0].image);
        EXPECT_EQ(step.asked, g_keepAsked[0].causes);
        EXPECT_EQ(std::vector<std::string>{src.image}, g_keepAsked[0].files) << "a file beside the image meanwhile";
      }
      if (pristine.empty()) pristine = ReadAll(image);
      const std::string now = ReadAll(image);
      EXPECT_TRUE(now == (step.result == PRISTINE ? pristine : saved))
          << (step.result == PRISTINE ? "not the package's copy" : "not the saved image") << ", " << now.size()
          << " bytes";
      EXPECT_EQ(std::vector<std::string>{src.image}, FolderFiles(out)) << "a file left beside the image";
    }
  }
}

// A newer version of a package (its image of the same name holding other bytes) is told apart
// from a game's saves: the question names the package's copy as what changed, and when both
// changed it names both.  Yes keeps the image the user has and is remembered until the package's
// copy changes again; No puts the copy of the package now given in its place.
TEST(RoadImages, ANewerPackageIsToldApartFromASavedImage) {
  Context c;
  ASSERT_TRUE(c.context);
  const std::string f = Fixtures();
  const std::string older = f + "\\src\\Alpha Mine.zip", newer = f + "\\src\\newer\\Alpha Mine.zip";
  const std::string out = Output("keep-newer");
  const std::string image = out + "\\Alpha Mine 1.dsk";
  g_records.clear();
  struct Step {
    const char* what;
    const std::string* package;
    const char* save;  // appended to the image before this preparation, or null
    int answer;
    int asked;         // -1 not asked, else the causes
    const std::string* result;  // the package whose copy the image is afterwards, null: as it was
  } steps[] = {
      {"the older package", &older, nullptr, 1, -1, &older},
      {"the newer package, Yes", &newer, nullptr, 1, PACKAGE_COPY_CHANGED, &older},
      {"the newer package again", &newer, nullptr, 1, -1, &older},
      {"saved, and the older package again", &older, "SAVED BY THE GAME", 1,
       IMAGE_CHANGED | PACKAGE_COPY_CHANGED, nullptr},
      // The image the user kept holds the saves, whatever the package's copy: both changed.
      {"the newer package, No", &newer, nullptr, 0, IMAGE_CHANGED | PACKAGE_COPY_CHANGED, &newer},
  };
  std::string copies[2];
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::string before = ReadAll(image);
    if (step.save) {
      Append(image, step.save);
      before += step.save;
    }
    CGamePackage package;
    ASSERT_TRUE(package.Open(c.context, step.package->c_str(), nullptr, 0));
    ASSERT_EQ(PACKAGE_CLASSIC, package.m_nKind);
    g_keepAsked.clear();
    g_keepAnswer = step.answer;
    CString given, reason;
    ASSERT_TRUE(PrepareA(c.context, *step.package, &package, "Alpha Mine", "", out, &kChosen, &given, &reason))
        << (LPCSTR)reason;
    EXPECT_EQ(image, std::string(given));
    if (step.asked < 0) {
      EXPECT_TRUE(g_keepAsked.empty());
    } else {
      ASSERT_EQ(1u, g_keepAsked.size());
      EXPECT_EQ(step.asked, g_keepAsked[0].causes);
      EXPECT_EQ(std::vector<std::string>{"Alpha Mine 1.dsk"}, g_keepAsked[0].files);
    }
    std::string& copy = copies[step.result == &newer ? 1 : 0];
    if (step.result && copy.empty()) copy = ReadAll(image);
    EXPECT_TRUE(ReadAll(image) == (step.result ? copy : before)) << ReadAll(image).size() << " bytes";
  }
  EXPECT_FALSE(copies[0].empty() || copies[1].empty() || copies[0] == copies[1]) << "the two packages' copies";
}

// A built-in disk made in a folder the user chose is the user's from then on: the next
// preparation uses it as it is, with what a game saved into it.  In the work folder it is made
// anew at every run.
TEST(RoadImages, ABuiltinDiskInTheChosenOutputFolderIsUsedAsItIs) {
  Context c;
  ASSERT_TRUE(c.context);
  const std::string out = Output("keep-builtin");
  const std::string image = out + "\\TARNBOX.dsk";
  struct Step {
    const char* what;
    bool chosen;
    bool saved;  // the image afterwards holds the save, else it is a new one
  } steps[] = {
      {"made in the chosen folder", true, false},
      {"used as it is", true, true},
      {"made anew in the work folder", false, false},
  };
  std::string fresh;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (!fresh.empty()) Append(image, "SAVED BY THE GAME");
    g_records.clear();
    g_keepAsked.clear();
    CString given, reason;
    ASSERT_TRUE(PrepareA(c.context, "<tarnbox>", nullptr, "", "", out, step.chosen ? &kChosen : nullptr, &given, &reason))
        << (LPCSTR)reason;
    EXPECT_EQ(image, std::string(given));
    EXPECT_TRUE(g_keepAsked.empty());
    if (fresh.empty()) fresh = ReadAll(image);
    EXPECT_TRUE(ReadAll(image) == (step.saved ? fresh + "SAVED BY THE GAME" : fresh)) << ReadAll(image).size() << " bytes";
    EXPECT_EQ(std::vector<std::string>{"TARNBOX.dsk"}, FolderFiles(out));
  }
}

// A file of a built-in disk's name in a folder the user chose that is no disk image (empty, cut
// short, another program's) is asked about, with the reason vennkit tells: Yes makes the disk
// anew in its place, No fails the preparation as the user's choice and leaves the file's bytes
// as they were.  A disk image there is used as it is, without a question; in the work folder
// the disk is made anew without one.
TEST(RoadImages, ABuiltinDiskFileThatIsNoDiskImageIsAskedAbout) {
  Context c;
  ASSERT_TRUE(c.context);
  const std::string out = Output("remake-builtin");
  const std::string image = out + "\\TARNBOX.dsk";
  CString given, reason;
  ASSERT_TRUE(PrepareA(c.context, "<tarnbox>", nullptr, "", "", out, nullptr, &given, &reason)) << (LPCSTR)reason;
  const std::string fresh = ReadAll(image);
  ASSERT_GT(fresh.size(), 20000u);
  const std::string cut = fresh.substr(0, 20000), foreign = "MZ another program's file of that name";
  struct Step {
    const char* what;
    std::string bytes;   // the file there before the preparation
    bool chosen;         // a chosen output folder, else the work folder
    const char* reason;  // the reason asked with, null: no question
    int answer;
    bool made;           // the disk was made anew, else the file is as it was
  } steps[] = {
      {"0 bytes, No", "", true, "0 bytes", 0, false},
      {"0 bytes, Yes", "", true, "0 bytes", 1, true},
      {"another program's file, No", foreign, true, "not a disk image", 0, false},
      {"another program's file, Yes", foreign, true, "not a disk image", 1, true},
      {"cut short, No", cut, true, "cut short", 0, false},
      {"cut short, Yes", cut, true, "cut short", 1, true},
      {"a disk image with saves", fresh + "SAVED BY THE GAME", true, nullptr, 0, false},
      {"0 bytes in the work folder", "", false, nullptr, 0, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Write(image, step.bytes);
    g_remakeAsked.clear();
    g_remakeAnswer = step.answer;
    int declined = -1;
    const int ok = PrepareA(c.context, "<tarnbox>", nullptr, "", "", out, step.chosen ? &kChosen : nullptr, &given,
                            &reason, &declined);
    const bool no = step.reason && !step.answer;
    EXPECT_EQ(!no, ok != 0) << (LPCSTR)reason;
    EXPECT_EQ(no ? 1 : 0, declined);
    EXPECT_EQ("", std::string(reason));
    if (step.reason) {
      ASSERT_EQ(1u, g_remakeAsked.size());
      EXPECT_EQ(image, g_remakeAsked[0].first);
      EXPECT_EQ(step.reason, g_remakeAsked[0].second);
    } else {
      EXPECT_TRUE(g_remakeAsked.empty()) << "asked: " << g_remakeAsked[0].second;
    }
    if (!no) {
      EXPECT_EQ(image, std::string(given));
    }
    EXPECT_TRUE(ReadAll(image) == (step.made ? fresh : step.bytes)) << ReadAll(image).size() << " bytes";
    EXPECT_EQ(std::vector<std::string>{"TARNBOX.dsk"}, FolderFiles(out)) << "a file left beside the disk";
  }
}

// The question for such a file names it and the reason, and says what each answer does.
TEST(RoadImages, TheRemakeQuestionNamesTheFileAndWhy) {
  EXPECT_EQ(
      "The file\nC:\\out\\TARNBOX.dsk\nis no usable disk image (0 bytes).\n\nYes makes the built-in disk anew in its "
      "place: the file's present bytes are lost.\nNo starts nothing and leaves the file as it is.\n\nMake the "
      "built-in disk anew?",
      std::string(remake_disk_question("C:\\out\\TARNBOX.dsk", "0 bytes")));
}

// The question names the cause the record tells, or both when there is no record, and says what
// each answer does: where only the package's copy changed, Yes runs the older image and No takes
// the newer copy.
TEST(RoadImages, TheQuestionNamesTheCause) {
  const char kKeepsChanges[] =
      "Yes runs the image as it is and keeps its changes.\nNo replaces it with the package's copy: any changes in "
      "the image are lost.";
  const char kOlderOrNewer[] = "Yes runs the older image as it is.\nNo replaces it with the package's newer copy.";
  struct Case {
    int causes;
    const char* why;
    const char* answers;
  } cases[] = {
      {IMAGE_CHANGED, "has changed since it was taken out of the package (a game may have saved into it).",
       kKeepsChanges},
      {PACKAGE_COPY_CHANGED,
       "is as it was taken out of the package, but the package's copy of it has changed since (a newer version of "
       "the package?).",
       kOlderOrNewer},
      {IMAGE_CHANGED | PACKAGE_COPY_CHANGED,
       "has changed since it was taken out of the package (a game may have saved into it), and so has the "
       "package's copy of it (a newer version of the package?).",
       kKeepsChanges},
      {0,
       "differs from the package's copy of it: a game may have saved into the image, or the package may be a "
       "newer version.",
       kKeepsChanges},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.causes);
    EXPECT_EQ(std::string("The disk image\nC:\\out\\Game 1.dsk\n") + k.why + "\n\n" + k.answers +
                  "\n\nRun it as it is?",
              std::string(changed_image_question("C:\\out\\Game 1.dsk", k.causes)));
  }
}

// The records are binary values of a registry section named by the image's full path in upper
// case; a value of another form is no record.
TEST(RoadImages, ImageRecordsInTheRegistry) {
  const char kKey[] = "Software\\TarnboxTests\\road-records";
  ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
  profile_store* s = profile_open_registry(nullptr, kKey);
  ASSERT_TRUE(s);
  const std::string image = Output("records") + "\\Game 1.dsk";
  output_image_record none;
  EXPECT_FALSE(read_output_image_record(s, image.c_str(), &none));
  const output_image_record record = {{194835, 0x89ABCDEFu}, {5000000000LL, 0x01234567u}, 1};
  ASSERT_TRUE(write_output_image_record(s, image.c_str(), &record));
  std::string lower = image;
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  output_image_record back = {};
  ASSERT_TRUE(read_output_image_record(s, lower.c_str(), &back)) << "the path's case does not matter";
  EXPECT_TRUE(back.image == record.image && back.copy == record.copy && back.kept == 1);
  const std::string key = (LPCSTR)output_image_key(image.c_str());
  std::string upper = image;
  for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
  EXPECT_EQ(upper, key);
  for (int size : {3, 26}) {
    SCOPED_TRACE(size);
    unsigned char odd[26] = {0};
    ASSERT_TRUE(s->write_binary(s, key.c_str(), odd, size));
    EXPECT_FALSE(read_output_image_record(s, image.c_str(), &back));
  }
  s->close(&s);
  ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
}

TEST(RoadImages, DriveBFailureNamesDriveBAndShortPaths) {
  Context c;
  ASSERT_TRUE(c.context);
  std::string out = Output("short path");
  drive_source sources[2];
  sources[0].enabled = 1;
  sources[0].entry = (Fixtures() + "\\plain.zip").c_str();
  sources[0].package = nullptr;
  sources[1].enabled = 1;
  sources[1].entry = "<NOPE>";
  sources[1].package = nullptr;
  CString images[2];
  prepare_failure failure;
  EXPECT_FALSE(prepare_drive_images(c.context, sources, out.c_str(), 1, images, &failure, nullptr));
  EXPECT_EQ(1, failure.drive);
  EXPECT_EQ("NOPE", std::string(failure.missing_disk));
  // Drive A was prepared, as its short path: no blank left for an MS-DOS emulator.
  EXPECT_TRUE(Exists((LPCSTR)images[0]));
  EXPECT_EQ(-1, images[0].Find(' ')) << (LPCSTR)images[0];
  // Drive B off: only drive A is prepared.
  sources[1].enabled = 0;
  images[1] = "untouched";
  EXPECT_TRUE(prepare_drive_images(c.context, sources, out.c_str(), 0, images, &failure, nullptr));
  EXPECT_EQ("untouched", std::string(images[1]));
  EXPECT_EQ(-1, failure.drive);
}

TEST(RoadImages, BuiltinNames) {
  struct Case {
    const char* entry;
    const char* name;
    int valid;
  } cases[] = {{"<tarnbox>", "TARNBOX", 1}, {"<a_1>", "A_1", 1}, {"<>", "", 1},    {"<x", "", 1},
               {"x>", "", 1},               {"<a/b>", "A/B", 0}, {"<..>", "..", 0}, {"<a b>", "A B", 0}};
  for (const Case& k : cases) {
    int valid = -1;
    EXPECT_EQ(k.name, std::string(builtin_disk_name(k.entry, &valid))) << k.entry;
    EXPECT_EQ(k.valid, valid) << k.entry;
  }
}

// The shell's own answers: the query is the shell's executable type of the file named, and an
// MS-DOS program is one only where the shell answers "MZ" for it.  Under Wine the shell answers
// the bytes swapped (0x4D5A) for every MS-DOS program, which is no MS-DOS answer; Windows
// answers "MZ" (0x5A4D).
TEST(RoadPrograms, DosProgramTest) {
  std::string f = Fixtures();
  // An MS-DOS program: "MZ" and a header with no new-executable part.
  std::string stub(64, '\0');
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[8] = 4;  // header paragraphs
  std::string dos = f + "\\dosprog.com";
  FILE* out = fopen(dos.c_str(), "wb");
  ASSERT_TRUE(out);
  fwrite(stub.data(), 1, stub.size(), out);
  fwrite(std::string(64, '\x90').data(), 1, 64, out);
  fclose(out);
  char self[MAX_PATH];
  ::GetModuleFileNameA(nullptr, self, sizeof self);
  const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  struct Case {
    std::string program;
    DWORD_PTR low;  // the low word of the shell's answer
    int dos;
  } cases[] = {
      {self, 0x4550, 0},  // "PE": this program
      {dos, wine ? 0x4D5Au : 0x5A4Du, wine ? 0 : 1},
      {f + "\\road.zip", 0, 0},
      {f + "\\missing.exe", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.program);
    EXPECT_EQ(k.low, LOWORD(exe_type_query(k.program.c_str()))) << std::hex << exe_type_query(k.program.c_str());
    EXPECT_EQ(k.dos, is_dos_program(k.program.c_str()));
  }
  EXPECT_FALSE(is_dos_program(""));
}

// The classification of the shell's answers, with a stand-in answering for the shell: only "MZ"
// with a zero high word is an MS-DOS program (whose emulator gets short paths).
namespace {
DWORD_PTR g_exe_type;
std::string g_asked;
DWORD_PTR StandInExeType(LPCSTR program) {
  g_asked = program;
  return g_exe_type;
}
}  // namespace

TEST(RoadPrograms, DosProgramClassifiesTheShellsAnswer) {
  struct Case {
    DWORD_PTR type;
    int dos;
  } cases[] = {{0x5A4D, 1},      {0x4D5A, 0}, {0x04004550, 0} /* "PE", a Windows program */,
               {0x00015A4D, 0} /* "MZ" with a version */, {0x454E, 0} /* "NE" */, {0, 0}};
  DWORD_PTR (*shell)(LPCSTR) = exe_type_query;
  exe_type_query = StandInExeType;
  for (const Case& k : cases) {
    g_exe_type = k.type;
    g_asked.clear();
    EXPECT_EQ(k.dos, is_dos_program("C:\\emu\\cpc.exe")) << std::hex << k.type;
    EXPECT_EQ("C:\\emu\\cpc.exe", g_asked);
  }
  g_asked.clear();
  EXPECT_FALSE(is_dos_program(""));
  EXPECT_TRUE(g_asked.empty()) << "no program, no question";
  exe_type_query = shell;
}

TEST(RoadTitles, Normalise) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"the GAME", "The Game"},       {"rocky ii", "Rocky II"}, {"a/b\\c:d", "A-B-C.D"},
               {"o'NEIL (uk)", "O'Neil (Uk)"}, {"vi-iv", "VI-IV"},       {"", ""}};
  for (const Case& k : cases) {
    CString t = k.in;
    normalise_title(t);
    EXPECT_EQ(k.out, std::string(t)) << k.in;
  }
}

TEST(RoadMaps, SectionLinesBecomePairs) {
  std::string ini = Fixtures() + "\\maps.ini";
  FILE* out = fopen(ini.c_str(), "wb");
  ASSERT_TRUE(out);
  fputs("[Type map]\r\nArcade game=Arcade\r\njunk\r\na=b=c\r\n\r\n[Subtype map]\r\nx=y\r\n", out);
  fclose(out);
  profile_store* s = profile_open_ini(ini.c_str(), nullptr, nullptr);
  ASSERT_TRUE(s);
  pairlist* list = nullptr;
  EXPECT_EQ(2, read_map_section(s, "Type map", &list));
  ASSERT_TRUE(list);
  ASSERT_EQ(2, list->count);
  EXPECT_STREQ("a", list->names[1]);
  EXPECT_STREQ("b=c", list->values[1]);
  char buffer[32] = "ARCADE GAME";
  EXPECT_TRUE(pairlist_lookup(list, buffer, sizeof buffer));
  EXPECT_STREQ("Arcade", buffer);
  strcpy(buffer, "none");
  EXPECT_FALSE(pairlist_lookup(list, buffer, sizeof buffer));
  EXPECT_STREQ("none", buffer);
  EXPECT_EQ(1, read_map_section(s, "Subtype map", &list));
  EXPECT_EQ(3, list->count);
  pairlist* none = nullptr;
  EXPECT_EQ(0, read_map_section(s, "Missing", &none));
  EXPECT_EQ(nullptr, none);
  pairlist_free(&list);
  EXPECT_EQ(nullptr, list);
  s->close(&s);
}

TEST(RoadImages, ACollectionsDatabaseStandsForItsFolder) {
  Context c;
  ASSERT_TRUE(c.context);
  CGameCollection collection;
  const std::string folder = Fixtures() + "\\src";
  for (const std::string& path : {folder + "\\tarnbox.dbf", folder + "\\TARNBOX.DBF", folder}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(collection.Open(c.context, path.c_str(), nullptr, 0));
    EXPECT_EQ(PACKAGE_COLLECTION, collection.m_nKind);
    EXPECT_TRUE(collection.m_table.IsOpen());
    collection.Close();
  }
  // A file of another name is opened as itself.
  collection.Open(c.context, (Fixtures() + "\\src\\tarnwick\\file_id.diz").c_str(), nullptr, 0);
  EXPECT_NE(PACKAGE_COLLECTION, collection.m_nKind);
}

// A full drive under the output folder (tools/full-drive.sh mounts it): a drive image whose
// write does not complete is no image for the run, even where an older image of that name
// lies in the output folder; the failure says which image could not be written, and the
// older image stays as it was.
TEST(RoadFullDrive, AnImageNotWrittenIsNoImageForTheRun) {
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  Context c;
  ASSERT_TRUE(c.context);
  const std::string f = Fixtures();
  CGamePackage folder;
  ASSERT_TRUE(folder.Open(c.context, (f + "\\Zorblax").c_str(), nullptr, 0));
  ASSERT_EQ(PACKAGE_TARNWICK, folder.m_nKind);
  CGameCollection collection;
  ASSERT_TRUE(collection.Open(c.context, (f + "\\road.zip").c_str(), nullptr, 0));
  struct Case {
    const char* name;
    std::string entry;
    CGamePackage* package;
    const char* image;  // what the preparation makes in the output folder
  } cases[] = {
      {"builtin", "<tarnbox>", nullptr, "TARNBOX.dsk"},
      {"folder-package", f + "\\Zorblax", &folder, "Zorblax 1.dsk"},
      {"collection", f + "\\road.zip", &collection, "Zorblax 1.dsk"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string out = drive + "\\" + k.name;
    ASSERT_TRUE(::CreateDirectoryA(out.c_str(), nullptr));
    const std::string image = out + "\\" + k.image;
    FILE* older = fopen(image.c_str(), "wb");
    ASSERT_TRUE(older);
    fputs("an older image", older);
    fclose(older);
    fill_drive(drive);
    drive_source sources[2];
    sources[0].enabled = 1;
    sources[0].entry = k.entry.c_str();
    sources[0].package = k.package;
    sources[0].title = "Zorblax";
    sources[0].folder = "Arcade";
    sources[1].enabled = 0;
    CString images[2];
    prepare_failure failure;
    EXPECT_FALSE(prepare_drive_images(c.context, sources, out.c_str(), 0, images, &failure, nullptr))
        << "the run would start on " << (LPCSTR)images[0];
    EXPECT_EQ(0, failure.drive);
    EXPECT_EQ("Failed to write " + image, std::string(failure.reason));
    EXPECT_EQ("an older image", ReadAll(image));
    ::DeleteFileA((drive + "\\fill").c_str());
  }
}
