// Names and thinning of the journal's automatic snapshots. Pure functions:
// the files themselves are made and removed by JournalStore.
#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velune {

// Why a snapshot was made; the word is part of its file name, so it never
// changes once snapshots carry it. The page asks for the import and profile
// ones; the store takes the others itself.
inline constexpr std::string_view kDailyReason = "diaria";
inline constexpr std::string_view kImportReason = "importacion";
inline constexpr std::string_view kProfileReason = "perfil";
inline constexpr std::string_view kRestoreReason = "restauracion";
inline constexpr std::string_view kSyncReason = "sincronizacion";

// Each reason with the words the settings screen shows for it; the page
// receives this table as `storage.snapshotReasons`.
struct SnapshotReason {
  std::string_view code;
  std::string_view label;
};
inline constexpr SnapshotReason kSnapshotReasons[] = {
    {kDailyReason, "Copia diaria"},
    {kImportReason, "Antes de importar"},
    {kProfileReason, "Antes de eliminar un perfil"},
    {kRestoreReason, "Antes de restaurar"},
    {kSyncReason, "Antes de sincronizar con una carpeta"},
};
bool is_snapshot_reason(std::string_view reason);

struct SnapshotInfo {
  std::string name;    // file name in the snapshots folder
  std::string date;    // local time, "YYYY-MM-DDTHH:MM:SS"
  std::string reason;  // one of kSnapshotReasons
  long long dreams = 0;
  int year = 0, month = 0, day = 0;
  int serial = 1;      // several snapshots within one second
};

// "2026-12-16_093000_diaria_120.sqlite3", or with a serial for a second
// snapshot in the same second: "2026-12-16_093000-2_importacion_120.sqlite3".
std::string snapshot_name(const std::string& stamp, int serial, std::string_view reason,
                          long long dreams);
// Reads back what snapshot_name wrote; anything else is not a snapshot.
std::optional<SnapshotInfo> parse_snapshot_name(std::string_view name);

// Newest first (by time, then serial).
void sort_newest_first(std::vector<SnapshotInfo>& snapshots);

// The snapshots to remove on `today`: every one of the last 7 days stays;
// from 7 to 30 days old the newest of each week stays; from 31 to 365 days
// the newest of each month; older ones go.
std::vector<std::string> snapshots_to_thin(std::vector<SnapshotInfo> snapshots, GDate today);

}  // namespace velune
