#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// The bundled icons (app/resources/icons), one value per file: a misspelt
// icon does not compile, where a misspelt name used to draw nothing.
enum class Icon {
    Add,
    AddCircle,
    ArrowBack,
    ArrowDownward,
    ArrowForward,
    ArrowUpward,
    Assignment,
    Block,
    Bolt,
    Business,
    Calendar,
    CalendarNext,
    CalendarPrev,
    CalendarToday,
    Cancel,
    Category,
    Chart,
    Check,
    CheckCircle,
    CheckOnPrimary,
    ChevronLeft,
    ChevronRight,
    CircleOutline,
    Close,
    Colorize,
    ComboArrow,
    ContentCopy,
    Delete,
    Edit,
    ErrorOutline,
    Euro,
    Event,
    ExpandLess,
    ExpandMore,
    Eye,
    EyeOff,
    FileDownload,
    Fitness,
    FitnessCenter,
    Group,
    Groups,
    History,
    Hourglass,
    Image,
    Inbox,
    Info,
    LinkOff,
    Lock,
    Login,
    Logout,
    Mail,
    Membership,
    Menu,
    Palette,
    Person,
    PersonAdd,
    PlayCircle,
    Premium,
    Print,
    Receipt,
    Refresh,
    Room,
    Route,
    Save,
    Schedule,
    Search,
    Send,
    Settings,
    Share,
    Shield,
    ShoppingCart,
    Smile,
    Sports,
    Swap,
    Sweep,
    Ticket,
    Update,
    Verified,
    Wallet,
    Warning,
    ZoomIn,
    ZoomOut,
};

namespace icons {
// Every icon, in the enum's order.
std::span<const Icon> all();
// The file's name without its ".svg" ("arrow-back"), as style sheets and the
// resources name it.
QString name(Icon icon);
// ":/icons/arrow-back.svg".
QString resourcePath(Icon icon);
// The icon of a file name; none for a name no file has.
std::optional<Icon> fromName(QStringView name);

// The icon painted in one colour, at 1x and 2x.
QIcon themed(Icon icon, const QColor &color, int size = 24);
// The old road, by file name, kept for the screens that still pass names; an
// unknown name gives an empty icon. New code passes an Icon.
QIcon themed(const QString &name, const QColor &color, int size = 24);
} // namespace icons
