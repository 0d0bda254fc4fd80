/*
 * Maps Icon values to the names of their SVG files and draws them as icons of a single colour. One
 * compile-time table serves both directions: a value finds its name by position, a name finds its
 * value by a scan. Drawing goes from the value to its resource path, renders and tints the SVG,
 * and keeps the finished icon in a cache for later calls with the same icon, colour and size.
 */
#include "widgets/icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

namespace {

struct Named
{
    Icon icon;
    const char *name;
};

// In the enum's order: name() indexes it.
constexpr std::array<Named, size_t(Icon::ZoomOut) + 1> Files{{
    {Icon::Add, "add"},
    {Icon::AddCircle, "add-circle"},
    {Icon::ArrowBack, "arrow-back"},
    {Icon::ArrowDownward, "arrow-downward"},
    {Icon::ArrowForward, "arrow-forward"},
    {Icon::ArrowUpward, "arrow-upward"},
    {Icon::Assignment, "assignment"},
    {Icon::Block, "block"},
    {Icon::Bolt, "bolt"},
    {Icon::Business, "business"},
    {Icon::Calendar, "calendar"},
    {Icon::CalendarNext, "calendar-next"},
    {Icon::CalendarPrev, "calendar-prev"},
    {Icon::CalendarToday, "calendar-today"},
    {Icon::Cancel, "cancel"},
    {Icon::Category, "category"},
    {Icon::Chart, "chart"},
    {Icon::Check, "check"},
    {Icon::CheckCircle, "check-circle"},
    {Icon::CheckOnPrimary, "check-on-primary"},
    {Icon::ChevronLeft, "chevron-left"},
    {Icon::ChevronRight, "chevron-right"},
    {Icon::CircleOutline, "circle-outline"},
    {Icon::Close, "close"},
    {Icon::Colorize, "colorize"},
    {Icon::ComboArrow, "combo-arrow"},
    {Icon::ContentCopy, "content-copy"},
    {Icon::Delete, "delete"},
    {Icon::Edit, "edit"},
    {Icon::ErrorOutline, "error-outline"},
    {Icon::Euro, "euro"},
    {Icon::Event, "event"},
    {Icon::ExpandLess, "expand-less"},
    {Icon::ExpandMore, "expand-more"},
    {Icon::Eye, "eye"},
    {Icon::EyeOff, "eye-off"},
    {Icon::FileDownload, "file-download"},
    {Icon::Fitness, "fitness"},
    {Icon::FitnessCenter, "fitness-center"},
    {Icon::Group, "group"},
    {Icon::Groups, "groups"},
    {Icon::History, "history"},
    {Icon::Hourglass, "hourglass"},
    {Icon::Image, "image"},
    {Icon::Inbox, "inbox"},
    {Icon::Info, "info"},
    {Icon::LinkOff, "link-off"},
    {Icon::Lock, "lock"},
    {Icon::Login, "login"},
    {Icon::Logout, "logout"},
    {Icon::Mail, "mail"},
    {Icon::Membership, "membership"},
    {Icon::Menu, "menu"},
    {Icon::Palette, "palette"},
    {Icon::Person, "person"},
    {Icon::PersonAdd, "person-add"},
    {Icon::PlayCircle, "play-circle"},
    {Icon::Premium, "premium"},
    {Icon::Print, "print"},
    {Icon::Receipt, "receipt"},
    {Icon::Refresh, "refresh"},
    {Icon::Room, "room"},
    {Icon::Route, "route"},
    {Icon::Save, "save"},
    {Icon::Schedule, "schedule"},
    {Icon::Search, "search"},
    {Icon::Send, "send"},
    {Icon::Settings, "settings"},
    {Icon::Share, "share"},
    {Icon::Shield, "shield"},
    {Icon::ShoppingCart, "shopping-cart"},
    {Icon::Smile, "smile"},
    {Icon::Sports, "sports"},
    {Icon::Swap, "swap"},
    {Icon::Sweep, "sweep"},
    {Icon::Ticket, "ticket"},
    {Icon::Update, "update"},
    {Icon::Verified, "verified"},
    {Icon::Wallet, "wallet"},
    {Icon::Warning, "warning"},
    {Icon::ZoomIn, "zoom-in"},
    {Icon::ZoomOut, "zoom-out"},
}};

// Position and value must agree: Icon::ArrowBack is 2, so it has to sit at index 2. A forgotten
// row leaves the last slot zeroed, which fails here and stops the build. The table's size comes
// from ZoomOut, so that value has to stay last in the enum.
constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < Files.size(); ++i)
        if (size_t(Files[i].icon) != i) return false;
    return true;
}
static_assert(inEnumOrder(), "Files lists the icons in the enum's order");

// Copies out the icon column at compile time, because a span of Icon needs the values side by
// side, without the names between them.
constexpr std::array<Icon, Files.size()> everyIcon()
{
    std::array<Icon, Files.size()> out{};
    for (size_t i = 0; i < Files.size(); ++i)
        out[i] = Files[i].icon;
    return out;
}
constexpr std::array<Icon, Files.size()> Every = everyIcon();

} // namespace

// The span views static storage, so callers may keep it.
std::span<const Icon> icons::all()
{
    return Every;
}

// There is no bounds check: the value must be one of the enumerators.
QString icons::name(Icon icon)
{
    return QLatin1String(Files[size_t(icon)].name);
}

QString icons::resourcePath(Icon icon)
{
    return QStringLiteral(":/icons/%1.svg").arg(name(icon));
}

// The match is exact and case-sensitive: "arrow-back" gives ArrowBack, while "Arrow-Back" or an
// empty name gives nullopt.
std::optional<Icon> icons::fromName(QStringView name)
{
    for (const Named &f : Files)
        if (name == QLatin1String(f.name)) return f.icon;
    return std::nullopt;
}

QIcon icons::themed(Icon which, const QColor &color, int size)
{
    // Cards and painted chips ask for the same few icons over and over;
    // drawing an SVG twice per call was most of the cost of building a card.
    // The combinations of icon, colour and size a window uses are few.
    static QHash<quint64, QIcon> drawn;
    // Icon from bit 48, size in bits 32 to 47, colour with its alpha below. ArrowBack (2) at size
    // 24 in opaque red gives 0x00020018FFFF0000.
    const quint64 key = (quint64(which) << 48) | (quint64(quint16(size)) << 32) | color.rgba();
    if (const auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
    QIcon icon;
    QSvgRenderer svg(resourcePath(which));
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // A new pixmap's pixels are undefined, and the tint below relies on the alpha being zero
        // wherever the SVG draws nothing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        svg.render(&p);
        // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints the
        // shape, smooth edges included, and not the square around it.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
        p.end();
        // Set after painting, so that the drawing above works in real pixels: for size 24 the
        // second pixmap is 48 pixels wide and counts as 24 at 2x.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    drawn.insert(key, icon);
    return icon;
}

QIcon icons::themed(const QString &name, const QColor &color, int size)
{
    const std::optional<Icon> icon = fromName(name);
    return icon ? themed(*icon, color, size) : QIcon();
}
