// The program's string table.
#pragma once

#include "platform/ui/ResourceModule.h"
#include "res/Resource.h"

// Entries are not in numeric order (IDS_MENU_CHART, 264, stands before IDS_MESSAGE_CAPTION, 200),
// so a lookup must not assume sorting. Conversions must keep the type and order of the caller's
// arguments: most counts are %s and arrive as text, while a few are %d or %u. IDS_LIST_NO_MEMORY,
// for one, takes path, rows listed, records, all as text. Texts that begin with a line break are
// meant to follow another message. The lines of IDS_FIX_STEPS are found by position, so inserting
// or dropping one shifts the wording of every later step. In menu texts, '&' marks the access key.
inline constexpr StringResource kStringTable[] = {
    {IDS_ABOUTBOX, "關於 Quarnel(&A)..."},
    {IDS_MENU_CHART, "圖表(&G)..."},
    {IDS_MESSAGE_CAPTION, "Quarnel"},
    {IDS_LIST_NO_KIND, "無法列出 %s：\n檔名在最後一個「.」之前沒有記錄種類字母（X、M、H 或 D）。"},
    {IDS_LIST_OPEN_FAILED, "無法開啟 %s：\n%s。"},
    {IDS_LIST_READ_FAILED, "無法讀取 %s：\n%s。"},
    {IDS_LIST_NO_MEMORY, "記憶體不足，無法列出 %s 的全部記錄：\n只列出前 %s 筆，共 %s 筆。"},
    {IDS_LIST_TRAILING, "%s 列出 %s 筆記錄；檔尾有 %s 個位元組不足一筆記錄，已略過。"},
    {IDS_FIX_NO_PATH, "尚未選擇記錄檔：請先按「瀏覽」選擇要修復的記錄檔。"},
    {IDS_FIX_REPAIRED,
     "已修復 %s。\n\n修復前 %s 筆記錄，修復後 %s 筆：\n刪除時間重複的記錄 %s 筆，"
     "時間移到週期開頭的記錄 %s 筆。\n\n原來的檔案保存在：\n%s"},
    {IDS_FIX_TRAILING, "\n檔尾不足一筆記錄的 %s 個位元組沒有寫入修復後的檔案。"},
    {IDS_FIX_NOT_DURABLE,
     "\n\n注意：換上修復後的檔案之後，目錄無法寫入磁碟（%s）；若系統此刻當機，"
     "這次更換可能遺失。"},
    {IDS_FIX_NOTHING, "%s 已經井然有序，不需要修復：\n檔案沒有改寫，原有的備份也沒有變動。"},
    {IDS_FIX_PLANNED, "已算出 %s 的修復方式，沒有寫入任何檔案。"},
    {IDS_FIX_NO_KIND,
     "無法修復 %s：\n檔名在第一個「.」之前沒有記錄種類字母（X、M、H 或 D）。檔案沒有變動。"},
    {IDS_FIX_KIND_MISMATCH,
     "無法修復 %s：\n檔名第一個「.」之前的字母和路徑最後一個「.」之前的字母"
     "不是同一種記錄種類字母。檔案沒有變動。"},
    {IDS_FIX_LINK_NOT_LOG, "無法修復 %s：\n這個連結指向的檔案不是同一種類的記錄檔。檔案沒有變動。"},
    {IDS_FIX_FOREIGN_LINK, "無法修復 %s：\n路徑上有一個連結屬於另一個使用者。檔案沒有變動。"},
    {IDS_FIX_NOT_OWNER, "無法修復 %s：\n只有檔案的擁有者或 root 可以修復它。檔案沒有變動。"},
    {IDS_FIX_BACKUP_NOT_FILE,
     "無法修復 %s：\n備份檔的名稱 %s 已被資料夾或其他非檔案佔用。檔案沒有變動。"},
    {IDS_FIX_LEFTOVER,
     "無法修復 %s：\n先前中斷的修復留下了 %s，但它不是這個記錄檔擁有者的檔案。"
     "檔案沒有變動。"},
    {IDS_FIX_MOUNT_POINT, "無法修復 %s：\n這個記錄檔是一個掛載點，無法替換。檔案沒有變動。"},
    {IDS_FIX_STOPPED, "%s 的修復應要求而停止：\n一切已回復原狀，檔案沒有變動。"},
    {IDS_FIX_FINISHED_EARLIER, "\n\n先前中斷的修復留下的 %d 個暫存名稱已完成並清除。"},
    {IDS_FIX_UNDID_EARLIER, "\n\n先前中斷的修復留下的 %d 個暫存名稱已撤銷，原有的備份已放回。"},
    {IDS_WORK_READING, "正在讀取記錄…（Esc 或「取消」可中止）"},
    {IDS_WORK_SORTING, "正在排序…（Esc 或「取消」可中止）"},
    {IDS_WORK_REPAIRING, "正在修復…（Esc 或「取消」可中止）"},
    {IDS_WORK_COPYING, "正在複製…（Esc 或「取消」可中止）"},
    {IDS_WORK_EXPORTING, "正在匯出…（Esc 或「取消」可中止）"},
    {IDS_WORK_FINDING, "正在尋找…（Esc 或「取消」可中止）"},
    {IDS_MENU_GOTO_TIME, "跳至時間(&L)..."},
    {IDS_MENU_FIND, "尋找(&F)..."},
    {IDS_MENU_FIND_NEXT, "找下一個(&N)"},
    {IDS_MENU_FIND_PREVIOUS, "找上一個(&P)"},
    {IDS_MENU_NEXT_MARKED, "下一筆標記 X 的記錄(&M)"},
    {IDS_MENU_PREVIOUS_MARKED, "上一筆標記 X 的記錄(&R)"},
    {IDS_MENU_MARKED_ONLY, "只顯示標記 X 的記錄(&X)"},
    {IDS_GOTO_TITLE, "跳至時間"},
    {IDS_GOTO_PROMPT,
     "時間，年/月/日 時:分[:秒]，例如 2024/3/15 10:05、2024-03-15T10:05:30、2024/3/15；"
     "只寫 10:05 則是目前記錄的那一天："},
    {IDS_GOTO_NONE_AFTER, "%s 當時或之後沒有任何記錄；選取的記錄不變。"},
    {IDS_FIND_TITLE, "尋找"},
    {IDS_FIND_PROMPT, "要尋找的文字（不分英文大小寫），以及要找的欄位："},
    {IDS_FIND_ALL_COLUMNS, "所有欄位"},
    {IDS_FIND_NOT_FOUND, "找不到「%s」。"},
    {IDS_FIND_WRAPPED, "已找過列表的一端，從另一端繼續。"},
    {IDS_MARKED_NONE, "列表中沒有標記 X 的記錄。"},
    {IDS_MARKED_ONLY_LINE, "只顯示標記 X 的記錄：%s 筆，共 %s 筆記錄（Ctrl+Shift+X 顯示全部）"},
    {IDS_SORT_NO_MEMORY, "記憶體不足，無法依「%s」排序；列表維持原來的順序。"},
    {IDS_FIX_OTHER_NAMES, "\n\n注意：這個記錄檔有 %u 個名稱（硬連結）；其他名稱仍指向原來的內容。"},
    {IDS_FIX_NAME_TOO_LONG, "無法修復 %s：\n路徑太長，放不下暫存檔或備份檔的名稱。檔案沒有變動。"},
    {IDS_FIX_OPEN_FAILED, "無法修復 %s：\n無法開啟檔案：%s。檔案沒有變動。"},
    {IDS_FIX_WRITER_OPEN,
     "無法修復 %s：\n另一個程式正開著這個檔案寫入記錄。請先停止寫入它的程式再修復。"
     "檔案沒有變動。"},
    {IDS_FIX_BUSY, "無法修復 %s：\n這個檔案的另一次修復正在進行。檔案沒有變動。"},
    {IDS_FIX_INTERRUPTED,
     "%s 的修復已中止：\n修復期間有程式開啟這個檔案要寫入，或檔案被換掉了。"
     "一切已回復原狀，檔案沒有變動。"},
    {IDS_FIX_READ_FAILED, "無法修復 %s：\n無法讀取檔案內容：%s。檔案沒有變動。"},
    {IDS_FIX_TOO_LARGE,
     "無法修復 %s：\n檔案有 2 GiB 或更大，超出記錄筆數的範圍，沒有讀取。檔案沒有變動。"},
    {IDS_FIX_NO_MEMORY, "無法修復 %s：\n記憶體不足，放不下這個檔案的記錄。檔案沒有變動。"},
    {IDS_FIX_FAILED, "無法修復 %s：\n「%s」這一步失敗：%s。\n記錄檔和原有的備份都維持原狀。"},
    {IDS_FIX_WRITERS_UNCHECKED,
     "\n\n注意：無法阻止其他程式在修復期間寫入這個檔案（無法取得檔案租約）。"},
    {IDS_FIX_UNKNOWN, "修復 %s 的結果不明（狀態 %d）。"},
    {IDS_COPY_FAILED, "無法複製到剪貼簿：%s。"},
    {IDS_EXPORT_FAILED, "無法匯出到 %s：\n%s。之前的檔案沒有變動。"},
    {IDS_EXPORT_FILTER, "CSV 檔案|*.csv|所有檔案|*.*|"},
    {IDS_REASON_NOENT, "檔案不存在"},
    {IDS_REASON_ACCES, "沒有權限"},
    {IDS_REASON_BUSY, "檔案被鎖定：另一個程式正開著它寫入"},
    {IDS_REASON_NOMEM, "記憶體不足"},
    {IDS_REASON_NOSPC, "磁碟已滿"},
    {IDS_REASON_ROFS, "檔案系統是唯讀的"},
    {IDS_REASON_ISDIR, "這是一個資料夾"},
    {IDS_REASON_NODEV, "這不是一般檔案"},
    {IDS_REASON_IO, "輸入輸出錯誤"},
    {IDS_REASON_FBIG, "檔案太大"},
    {IDS_REASON_NAMETOOLONG, "檔名太長"},
    {IDS_REASON_NOTDIR, "路徑中有一段不是資料夾"},
    {IDS_REASON_LOOP, "符號連結太多層"},
    {IDS_REASON_DQUOT, "超出磁碟配額"},
    {IDS_REASON_OTHER, "系統錯誤 %d"},
    {IDS_MENU_COPY, "複製(&C)"},
    {IDS_MENU_SELECT_ALL, "全選(&A)"},
    {IDS_MENU_EXPORT_CSV, "匯出 CSV(&E)..."},
    {IDS_MENU_ABOUT, "關於 Quarnel..."},
    {IDS_FIX_BACKUP_NAME_TOO_LONG, "無法修復 %s：\n備份檔的名稱會太長。檔案沒有變動。"},
    {IDS_FIX_PATH_CHANGED, "無法修復 %s：\n讀取路徑時，路徑有了變動。檔案沒有變動，請再試一次。"},
    {IDS_FIX_NAMES_TAKEN,
     "無法修復 %s：\n暫存名稱 %s 屬於%s，而且沒有其他可用的暫存名稱。檔案沒有變動。"},
    {IDS_FIX_USER, "使用者 %s"},
    {IDS_FIX_OTHER_USER, "另一個使用者"},
    {IDS_FIX_NO_MEMORY_SIZES,
     "無法修復 %s：\n記憶體不足：需要 %s MB，只有 %s MB 可用。檔案沒有變動。"},
    {IDS_FIX_NOT_CLEAN, "\n\n注意：修復用過的暫存名稱 %s 無法刪除（%s）；下一次修復會把它刪除。"},
    {IDS_FIX_LATE_KEPT,
     "\n\n注意：修復期間有程式寫入原來的記錄檔，其中 %s 個位元組無法併入修復後的檔案，"
     "保存在：\n%s"},
    {IDS_FIX_LATE_TAKEN, "\n\n修復期間寫入原來記錄檔的 %s 筆記錄已併入修復後的檔案。"},
    {IDS_FIX_BACKUP_NAME,
     "無法修復 %s：\n檔名以「.bak」結尾，這是備份檔，不會當作記錄檔修復。檔案沒有變動。"},
    {IDS_LIST_CHANGED,
     "%s 在讀取期間被改動了（被截短、加長、換掉或刪除）：\n列出的是讀到的 %s 筆記錄，"
     "不一定是檔案現在的內容。"},
    // -- going to a time and finding
    {IDS_GOTO_UNREADABLE,
     "看不懂「%s」這個時間。請用以下寫法（年寫在前面，月、日、時、分、秒可不補 0）：\n"
     "2024/3/15 10:05\n"
     "2024-03-15 10:05:30\n"
     "2024-03-15T10:05\n"
     "2024/3/15（當天 00:00:00）\n"
     "10:05 或 10:05:30（目前記錄的那一天）"},
    {IDS_GOTO_DAY_MONTH,
     "「%s」看不出哪一個是日、哪一個是月。請把年寫在前面，依年/月/日的順序，例如 2024/3/15。"},
    {IDS_GOTO_ZONED,
     "記錄的時間不帶時區：「%s」裡的時區或 UTC 偏移無法換算。請照「Date time」欄顯示的時間"
     "輸入，不加時區，例如 2024/3/15 10:05。"},
    // -- words of the repair and the window
    {IDS_FIX_STEPS,
     "開啟記錄檔\n"
     "經過路徑上的連結\n"
     "處理先前中斷的修復留下的檔案\n"
     "鎖定記錄檔\n"
     "阻止其他程式寫入記錄檔\n"
     "開啟記錄檔時，它被另一個程式換掉了\n"
     "查看備份檔\n"
     "保留備份檔\n"
     "尋找先前中斷的修復留下的檔案\n"
     "確認先前中斷的修復留下的檔案\n"
     "找出可用的暫存名稱\n"
     "讀取記錄檔\n"
     "讀取期間記錄檔變短了\n"
     "整理記錄\n"
     "應要求停止\n"
     "從終端機暫停\n"
     "修復期間有程式開啟這個檔案要寫入\n"
     "替換記錄檔（它被設為不可變更或只能附加）\n"
     "寫入新的記錄檔\n"
     "把新的記錄檔交給原記錄檔的擁有者\n"
     "鎖定新的記錄檔\n"
     "建立備份檔的連結\n"
     "複製備份檔\n"
     "為備份檔命名\n"
     "重新命名備份檔\n"
     "將目錄寫入磁碟\n"
     "保留原有的備份檔\n"
     "記錄檔被另一個程式換掉了\n"
     "再次找到記錄檔\n"
     "為新的記錄檔命名\n"
     "換上修復後的記錄檔\n"
     "替換期間有程式重新建立了記錄檔\n"
     "刪除暫存名稱"},
    {IDS_FIX_INTERRUPTED_BY, "%s 的修復已中止：\n%s。一切已回復原狀，檔案沒有變動。"},
    {IDS_FIX_FAILED_SOMEWHERE, "無法修復 %s：\n%s。\n記錄檔和原有的備份都維持原狀。"},
    {IDS_REASON_XDEV, "不能跨檔案系統搬移或連結"},
    {IDS_REASON_EXIST, "這個名稱已被佔用"},
    {IDS_REASON_AGAIN, "資源暫時無法使用，請稍後再試"},
    {IDS_REASON_INTR, "操作被中斷"},
    {IDS_REASON_STALE, "檔案在這期間被換掉了"},
    {IDS_REASON_NOTSUP, "檔案系統不支援這項操作"},
    {IDS_REASON_MLINK, "檔案的硬連結太多"},
    {IDS_REASON_INVAL, "系統不接受這項操作"},
    {IDS_REASON_TXTBSY, "檔案正被執行中的程式使用"},
    {IDS_REASON_NOTEMPTY, "資料夾不是空的"},
    {IDS_REASON_MFILE, "開啟的檔案太多"},
    {IDS_REASON_CANCELED, "已取消"},
    {IDS_FIX_NOTHING_SETTLED, "%s 已經井然有序，不需要修復：\n記錄檔沒有改寫。"},
    // -- paths and files written
    {IDS_CHOSEN_PATH_TOO_LONG,
     "選擇的路徑太長，超過本程式能接受的 %u 個位元組。\n"
     "請把檔案移到較短的路徑下，或把資料夾改用較短的名稱，再試一次。"},
    {IDS_REASON_OPEN_ELSEWHERE, "檔案正被另一個程式開啟；請先在那個程式中關閉它"},
    // -- problems in view
    {IDS_MENU_NEXT_PROBLEM, "下一筆有問題的記錄(&O)"},
    {IDS_MENU_PREVIOUS_PROBLEM, "上一筆有問題的記錄(&I)"},
    {IDS_MENU_PROBLEMS_ONLY, "只顯示有問題的記錄(&Q)"},
    {IDS_PROBLEMS_NONE, "列表中沒有有問題的記錄。"},
    {IDS_PROBLEMS_NOT_YET, "記錄仍在檢查中，請稍候再試。"},
    {IDS_PROBLEMS_ONLY_LINE, "只顯示有問題的記錄：%s 筆，共 %s 筆記錄（Ctrl+Shift+P 顯示全部）"},
    {IDS_KIND_SAMPLE, "每秒取樣記錄"},
    {IDS_KIND_MINUTE, "每分鐘記錄"},
    {IDS_KIND_HOUR, "每小時記錄"},
    {IDS_KIND_DAY, "每日記錄"},
    {IDS_LINE_RECORDS, "%s：%s 筆記錄"},
    {IDS_LINE_CHECKING, "檢查中…"},
    {IDS_LINE_OUT_OF_ORDER, "時間順序錯誤 %s 筆"},
    {IDS_LINE_REPEATED, "時間重複 %s 筆"},
    {IDS_LINE_OFF_PERIOD, "時間不在週期開頭 %s 筆"},
    {IDS_LINE_MISSING, "缺少週期 %s 個"},
    {IDS_LINE_TRAILING, "尾端多餘 %s 位元組"},
    {IDS_LINE_NEEDS_REPAIR, "需要修復"},
    {IDS_LINE_NO_REPAIR, "不需要修復"},
    {IDS_LINE_CHECK_NO_MEMORY, "記憶體不足，無法檢查"},
    {IDS_LEGEND_PROBLEM, "需修復"},
    {IDS_LEGEND_FLAGGED, "警報、Q、P"},
    {IDS_TIP_REPEAT, "時間重複：修復時刪除"},
    {IDS_TIP_OFF_PERIOD, "時間不在週期開頭：修復時移到週期開頭"},
    {IDS_TIP_OUT_OF_ORDER, "時間早於前一筆記錄"},
    {IDS_LINE_SEPARATOR, "；"},
    // -- the list's look: shading, the line under the rows, the empty list's hint
    // -- sort kept and focus
    // -- copying, the menu, settings and polish
    {IDS_COPY_TOO_MANY,
     "選取了 %s 列，約 %s：太多了，不放到剪貼簿。剪貼簿會一直佔用這麼多記憶體，"
     "試算表的一張工作表也只容納 1,048,576 列。\n\n要把這些列寫入檔案嗎？"},
    {IDS_COPY_FILE_FILTER, "CSV 檔案|*.csv|Tab 分隔的文字檔|*.txt|所有檔案|*.*|"},
    {IDS_SIZE_MB, "%s MB"},
    {IDS_SIZE_GB, "%s GB"},
    {IDS_MENU_BROWSE, "瀏覽(&B)..."},
    {IDS_MENU_REREAD, "重新讀取(&U)"},
    {IDS_MENU_FIX_DATA, "Fix Data(&D)"},
    {IDS_EMPTY_LIST_HINT,
     "按「瀏覽」選擇記錄檔，或把記錄檔拖放到這裡。\n也可以在命令列開啟：quarnel 檔案"},
    {IDS_MENU_RECENT_LOGS, "最近開啟的記錄檔"},
};
