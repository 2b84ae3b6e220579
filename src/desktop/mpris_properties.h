#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace desktop {

// org.freedesktop.DBus.Properties for the object's other adaptors, in place
// of Qt's own, which answers a value of the wrong type with InternalError (or
// converts a string to a number): a value is written only when its D-Bus type
// is the property's, and otherwise refused with InvalidArgs.
class MprisPropertiesAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
  // Qt describes the interface itself, as on every object.
  Q_CLASSINFO("D-Bus Introspection", "")

 public:
  // The service is the object the adaptors are exported on, and a QDBusContext:
  // Qt gives the call's context to it, not to the adaptor called.
  explicit MprisPropertiesAdaptor(QObject& service);

 public slots:
  QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
  QVariantMap GetAll(const QString& interfaceName);
  void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);

 private:
  struct FoundProperty {
    QDBusAbstractAdaptor* adaptor;
    QMetaProperty property;
  };

  std::optional<FoundProperty> findProperty(const QString& interfaceName, const QString& propertyName) const;
  void refuse(QDBusError::ErrorType error, const QString& why) const;
};

}  // namespace desktop
