/*
 * Maps a database failure to the exit status of the run: the file itself refused, a write that
 * failed, or a file that could not be opened or used.
 */
#include "model/ExitStatus.h"

namespace model {

ExitStatus exitStatusOf(platform::DbFailure failure)
{
    using platform::DbFailure;
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator without a case.
    switch (failure) {
    case DbFailure::NotADatabase:
    case DbFailure::ForeignDatabase:
    case DbFailure::Damaged:
    case DbFailure::DoesNotFit:
    case DbFailure::LineIdsUsedUp:
    case DbFailure::LineIdsNotWhole:
    case DbFailure::LineIdsTooLarge:
    case DbFailure::LineIdTwice:
        return ExitStatus::Refused;
    case DbFailure::ReadOnly:
    case DbFailure::DiskFull:
    case DbFailure::RefusedByFile:
        return ExitStatus::WriteFailed;
    case DbFailure::InUse:
    case DbFailure::DiskError:
    case DbFailure::Unreachable:
    case DbFailure::TooManyOpenFiles:
    case DbFailure::Moved:
    case DbFailure::CoordinatedElsewhere:
    case DbFailure::CoordinatedAndOpenElsewhere:
    case DbFailure::NotWritableByUser:
    case DbFailure::OpenElsewhere:
    case DbFailure::LinesChangedElsewhere:
    case DbFailure::Other:
        return ExitStatus::CannotOpen;
    }
    // Reached only by a value that matches no case.
    return ExitStatus::CannotOpen;
}

} // namespace model
