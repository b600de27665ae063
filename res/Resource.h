// The program's resource identifiers, named by kind.
#pragma once

#include "platform/os/Types.h"

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_MAIN = 102;
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDS_MENU_CHART = 264;  // the list menu's chart item

// Message box texts (printf formats; %s is a path unless said otherwise).
inline constexpr UINT IDS_MESSAGE_CAPTION = 200;
inline constexpr UINT IDS_LIST_NO_KIND = 201;
inline constexpr UINT IDS_LIST_OPEN_FAILED = 202;  // path, reason
inline constexpr UINT IDS_LIST_READ_FAILED = 203;  // path, reason
inline constexpr UINT IDS_LIST_NO_MEMORY = 204;    // path, rows listed, records
inline constexpr UINT IDS_LIST_TRAILING = 205;     // path, records, trailing bytes
inline constexpr UINT IDS_FIX_NO_PATH = 210;
inline constexpr UINT IDS_FIX_REPAIRED = 211;     // path, before, after, dropped, moved, backup
inline constexpr UINT IDS_FIX_TRAILING = 212;     // trailing bytes dropped
inline constexpr UINT IDS_FIX_NOT_DURABLE = 213;  // reason
inline constexpr UINT IDS_FIX_NOTHING = 214;
inline constexpr UINT IDS_FIX_PLANNED = 215;
inline constexpr UINT IDS_FIX_NO_KIND = 216;
inline constexpr UINT IDS_FIX_KIND_MISMATCH = 217;
inline constexpr UINT IDS_FIX_NAME_TOO_LONG = 218;
inline constexpr UINT IDS_FIX_OPEN_FAILED = 219;  // path, reason
inline constexpr UINT IDS_FIX_WRITER_OPEN = 220;
inline constexpr UINT IDS_FIX_BUSY = 221;
inline constexpr UINT IDS_FIX_INTERRUPTED = 222;
inline constexpr UINT IDS_FIX_READ_FAILED = 223;  // path, reason
inline constexpr UINT IDS_FIX_TOO_LARGE = 224;
inline constexpr UINT IDS_FIX_NO_MEMORY = 225;
inline constexpr UINT IDS_FIX_FAILED = 226;  // path, step, reason
inline constexpr UINT IDS_FIX_WRITERS_UNCHECKED = 227;
inline constexpr UINT IDS_FIX_UNKNOWN = 228;    // path, status number
inline constexpr UINT IDS_COPY_FAILED = 230;    // reason
inline constexpr UINT IDS_EXPORT_FAILED = 231;  // path, reason
inline constexpr UINT IDS_EXPORT_FILTER = 232;  // the save dialog's filter, '|' between texts
// Reasons in words for the file layer's errors; IDS_REASON_OTHER takes the number.
inline constexpr UINT IDS_REASON_NOENT = 240;
inline constexpr UINT IDS_REASON_ACCES = 241;
inline constexpr UINT IDS_REASON_BUSY = 242;
inline constexpr UINT IDS_REASON_NOMEM = 243;
inline constexpr UINT IDS_REASON_NOSPC = 244;
inline constexpr UINT IDS_REASON_ROFS = 245;
inline constexpr UINT IDS_REASON_ISDIR = 246;
inline constexpr UINT IDS_REASON_NODEV = 247;
inline constexpr UINT IDS_REASON_IO = 248;
inline constexpr UINT IDS_REASON_FBIG = 249;
inline constexpr UINT IDS_REASON_NAMETOOLONG = 250;
inline constexpr UINT IDS_REASON_NOTDIR = 251;
inline constexpr UINT IDS_REASON_LOOP = 252;
inline constexpr UINT IDS_REASON_DQUOT = 253;
inline constexpr UINT IDS_REASON_OTHER = 254;  // errno
// The list's context menu.
inline constexpr UINT IDS_MENU_COPY = 260;
inline constexpr UINT IDS_MENU_SELECT_ALL = 261;
inline constexpr UINT IDS_MENU_EXPORT_CSV = 262;
inline constexpr UINT IDS_MENU_ABOUT = 263;

// Commands of the list's context menu.
inline constexpr UINT ID_EDIT_COPY = 0xE122;
inline constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;
inline constexpr UINT ID_FILE_EXPORT_CSV = 0x8001;
inline constexpr UINT ID_APP_ABOUT = 0xE140;

inline constexpr int IDC_FIX_DATA = 4;
inline constexpr int IDC_LOG_LIST = 1001;
inline constexpr int IDC_STATIC = -1;

// Opens the chart window of the listed log (Ctrl+G, and the list menu's item).
inline constexpr UINT ID_VIEW_CHART = 0x8002;
// Finding records in the list (Ctrl+L, Ctrl+F, F3, Shift+F3, F8, Shift+F8) and showing the
// marked ones only (Ctrl+Shift+X).
inline constexpr UINT ID_EDIT_GOTO_TIME = 0x8003;
inline constexpr UINT ID_EDIT_FIND = 0xE124;
inline constexpr UINT ID_EDIT_FIND_NEXT = 0x8004;
inline constexpr UINT ID_EDIT_FIND_PREVIOUS = 0x8005;
inline constexpr UINT ID_EDIT_NEXT_MARKED = 0x8006;
inline constexpr UINT ID_EDIT_PREVIOUS_MARKED = 0x8007;
inline constexpr UINT ID_VIEW_MARKED_ONLY = 0x8008;

// System-menu command of the About item; the low four bits are the platform's.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// The language of every resource: Chinese (Traditional, Taiwan).
inline constexpr WORD RESOURCE_LANGUAGE = 0x0404;

// Fix Data's further endings and notes.
inline constexpr UINT IDS_FIX_LINK_NOT_LOG = 270;
inline constexpr UINT IDS_FIX_FOREIGN_LINK = 271;
inline constexpr UINT IDS_FIX_NOT_OWNER = 272;
inline constexpr UINT IDS_FIX_BACKUP_NOT_FILE = 273;  // path, backup's path
inline constexpr UINT IDS_FIX_LEFTOVER = 274;         // path, leftover's path
inline constexpr UINT IDS_FIX_MOUNT_POINT = 275;
inline constexpr UINT IDS_FIX_STOPPED = 276;
inline constexpr UINT IDS_FIX_FINISHED_EARLIER = 277;  // the leftovers' count
inline constexpr UINT IDS_FIX_UNDID_EARLIER = 278;     // the leftovers' count
inline constexpr UINT IDS_FIX_OTHER_NAMES = 279;       // the log's names

// Long work in the window: the progress bar's texts, and a sort that found no memory.
inline constexpr UINT IDS_WORK_READING = 280;
inline constexpr UINT IDS_WORK_SORTING = 281;
inline constexpr UINT IDS_WORK_REPAIRING = 282;
inline constexpr UINT IDS_SORT_NO_MEMORY = 283;  // the column's heading
inline constexpr UINT IDS_WORK_COPYING = 284;
inline constexpr UINT IDS_WORK_EXPORTING = 285;
inline constexpr UINT IDS_WORK_FINDING = 286;

// Finding records: the list menu's items, the boxes that ask, and what they answer.
inline constexpr UINT IDS_MENU_GOTO_TIME = 290;
inline constexpr UINT IDS_MENU_FIND = 291;
inline constexpr UINT IDS_MENU_FIND_NEXT = 292;
inline constexpr UINT IDS_MENU_FIND_PREVIOUS = 293;
inline constexpr UINT IDS_MENU_NEXT_MARKED = 294;
inline constexpr UINT IDS_MENU_PREVIOUS_MARKED = 295;
inline constexpr UINT IDS_MENU_MARKED_ONLY = 296;
inline constexpr UINT IDS_GOTO_TITLE = 297;
inline constexpr UINT IDS_GOTO_PROMPT = 298;
inline constexpr UINT IDS_GOTO_NONE_AFTER = 299;  // the time typed
inline constexpr UINT IDS_FIND_TITLE = 300;
inline constexpr UINT IDS_FIND_PROMPT = 301;
inline constexpr UINT IDS_FIND_ALL_COLUMNS = 302;
inline constexpr UINT IDS_FIND_NOT_FOUND = 303;  // the text sought
inline constexpr UINT IDS_FIND_WRAPPED = 304;
inline constexpr UINT IDS_MARKED_NONE = 305;
inline constexpr UINT IDS_MARKED_ONLY_LINE = 306;  // rows shown, records in all

// More of Fix Data's endings and notes, and a listing of a log that changed while read.
inline constexpr UINT IDS_FIX_BACKUP_NAME_TOO_LONG = 310;
inline constexpr UINT IDS_FIX_PATH_CHANGED = 311;
inline constexpr UINT IDS_FIX_NAMES_TAKEN = 312;      // path, work name, IDS_FIX_USER's text
inline constexpr UINT IDS_FIX_USER = 313;             // login name, or the user's number
inline constexpr UINT IDS_FIX_OTHER_USER = 314;       // where users have no numbers
inline constexpr UINT IDS_FIX_NO_MEMORY_SIZES = 315;  // path, MB needed, MB available
inline constexpr UINT IDS_FIX_NOT_CLEAN = 316;        // work name, reason
inline constexpr UINT IDS_FIX_LATE_KEPT = 317;        // bytes, the file that keeps them
inline constexpr UINT IDS_FIX_LATE_TAKEN = 318;       // records
inline constexpr UINT IDS_LIST_CHANGED = 319;         // path, records listed
inline constexpr UINT IDS_FIX_BACKUP_NAME = 320;

// Blocks kept apart so that work on different parts of the window adds its texts and
// commands without meeting: each adds below its own line only.
// -- going to a time and finding (330-349; commands 0x8010-0x801F)
// A typed time that cannot be read, listing the forms read; one whose day and month could be
// either way round; one with a time zone (each: the text typed).
inline constexpr UINT IDS_GOTO_UNREADABLE = 330;
inline constexpr UINT IDS_GOTO_DAY_MONTH = 331;
inline constexpr UINT IDS_GOTO_ZONED = 332;
// -- words of the repair and the window (350-369)
// The window's words for the repair's steps (RepairStep, from Open on), one a line ('\n'
// between them), in the order of their codes; an interrupted repair's ending with what
// ended it (path, those words).
inline constexpr UINT IDS_FIX_STEPS = 350;
inline constexpr UINT IDS_FIX_INTERRUPTED_BY = 351;
inline constexpr UINT IDS_FIX_FAILED_SOMEWHERE = 354;  // path, reason: a step not told
// More reasons in words, for errors that a repair or an export can meet.
inline constexpr UINT IDS_REASON_XDEV = 355;
inline constexpr UINT IDS_REASON_EXIST = 356;
inline constexpr UINT IDS_REASON_AGAIN = 357;
inline constexpr UINT IDS_REASON_INTR = 358;
inline constexpr UINT IDS_REASON_STALE = 359;
inline constexpr UINT IDS_REASON_NOTSUP = 360;
inline constexpr UINT IDS_REASON_MLINK = 361;
inline constexpr UINT IDS_REASON_INVAL = 362;
inline constexpr UINT IDS_REASON_TXTBSY = 363;
inline constexpr UINT IDS_REASON_NOTEMPTY = 364;
inline constexpr UINT IDS_REASON_MFILE = 365;
inline constexpr UINT IDS_REASON_CANCELED = 366;
// Nothing to repair, once an interrupted repair's leftovers were settled: the backup may
// have been put back, so this one does not say it is untouched.
inline constexpr UINT IDS_FIX_NOTHING_SETTLED = 367;
// -- paths and files written (370-379)
inline constexpr UINT IDS_CHOSEN_PATH_TOO_LONG = 370;  // the most bytes a path may take
inline constexpr UINT IDS_REASON_OPEN_ELSEWHERE = 371;
// -- problems in view (380-409; commands 0x8020-0x802F)
inline constexpr UINT ID_EDIT_NEXT_PROBLEM = 0x8020;      // F7
inline constexpr UINT ID_EDIT_PREVIOUS_PROBLEM = 0x8021;  // Shift+F7
inline constexpr UINT ID_VIEW_PROBLEMS_ONLY = 0x8022;     // Ctrl+Shift+P
inline constexpr UINT IDS_MENU_NEXT_PROBLEM = 380;
inline constexpr UINT IDS_MENU_PREVIOUS_PROBLEM = 381;
inline constexpr UINT IDS_MENU_PROBLEMS_ONLY = 382;
inline constexpr UINT IDS_PROBLEMS_NONE = 383;
inline constexpr UINT IDS_PROBLEMS_NOT_YET = 384;
inline constexpr UINT IDS_PROBLEMS_ONLY_LINE = 385;  // rows shown, records in all
inline constexpr UINT IDS_KIND_SAMPLE = 386;
inline constexpr UINT IDS_KIND_MINUTE = 387;
inline constexpr UINT IDS_KIND_HOUR = 388;
inline constexpr UINT IDS_KIND_DAY = 389;
inline constexpr UINT IDS_LINE_RECORDS = 390;  // the kind's words, records
inline constexpr UINT IDS_LINE_CHECKING = 391;
inline constexpr UINT IDS_LINE_OUT_OF_ORDER = 392;  // records
inline constexpr UINT IDS_LINE_REPEATED = 393;      // records
inline constexpr UINT IDS_LINE_OFF_PERIOD = 394;    // records
inline constexpr UINT IDS_LINE_MISSING = 395;       // periods
inline constexpr UINT IDS_LINE_TRAILING = 396;      // bytes
inline constexpr UINT IDS_LINE_NEEDS_REPAIR = 397;
inline constexpr UINT IDS_LINE_NO_REPAIR = 398;
inline constexpr UINT IDS_LINE_CHECK_NO_MEMORY = 399;
inline constexpr UINT IDS_LEGEND_PROBLEM = 400;
inline constexpr UINT IDS_LEGEND_FLAGGED = 401;
inline constexpr UINT IDS_TIP_REPEAT = 402;
inline constexpr UINT IDS_TIP_OFF_PERIOD = 403;
inline constexpr UINT IDS_TIP_OUT_OF_ORDER = 404;
inline constexpr UINT IDS_LINE_SEPARATOR = 405;
// -- the list's look: shading, the line under the rows, the empty list's hint (410-419)
// -- sort kept and focus (420-429)
// -- copying, the menu, settings and polish (430-459; commands 0x8030-0x803F)
inline constexpr UINT IDS_COPY_TOO_MANY = 430;     // rows, their size in words
inline constexpr UINT IDS_COPY_FILE_FILTER = 431;  // the save dialog's filter, '|' between texts
inline constexpr UINT IDS_SIZE_MB = 432;           // megabytes
inline constexpr UINT IDS_SIZE_GB = 433;           // gigabytes, one decimal
inline constexpr UINT IDS_MENU_BROWSE = 434;
inline constexpr UINT IDS_MENU_REREAD = 435;
inline constexpr UINT IDS_MENU_FIX_DATA = 436;
inline constexpr UINT IDS_EMPTY_LIST_HINT = 437;  // the empty list's hint of how to open a log
// Browse (Ctrl+O), reading the listed log again (F5) and Fix Data from the list's menu.
inline constexpr UINT ID_FILE_BROWSE = 0x8030;
inline constexpr UINT ID_FILE_REREAD = 0x8031;
inline constexpr UINT ID_FILE_FIX_DATA = 0x8032;
// Settings kept between runs: the logs opened last, in the list's menu under a heading.
inline constexpr UINT IDS_MENU_RECENT_LOGS = 440;
// The recent logs' items, the first to the tenth: the class library's own numbers for them.
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
inline constexpr UINT ID_FILE_MRU_LAST = 0xE119;
