#include "desktop/mpris_properties.h"

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QMetaProperty>
#include <optional>

namespace desktop {
namespace {

QString interfaceOf(const QDBusAbstractAdaptor& adaptor) {
  const QMetaObject* meta = adaptor.metaObject();
  return QString::fromLatin1(meta->classInfo(meta->indexOfClassInfo("D-Bus Interface")).value());
}

// The service's interfaces but this one.
QList<QDBusAbstractAdaptor*> interfacesOf(const QObject& service, const QObject& self) {
  QList<QDBusAbstractAdaptor*> found = service.findChildren<QDBusAbstractAdaptor*>(Qt::FindDirectChildrenOnly);
  found.removeAll(&self);
  return found;
}

QString signatureOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return value.value<QDBusArgument>().currentSignature();
  const char* signature = QDBusMetaType::typeToSignature(value.metaType());
  return signature ? QString::fromLatin1(signature) : QString();
}

QVariantMap propertiesOf(QDBusAbstractAdaptor& adaptor) {
  QVariantMap values;
  const QMetaObject* meta = adaptor.metaObject();
  for (int index = QDBusAbstractAdaptor::staticMetaObject.propertyCount(); index < meta->propertyCount(); ++index) {
    const QMetaProperty property = meta->property(index);
    if (property.isReadable()) values.insert(QString::fromLatin1(property.name()), property.read(&adaptor));
  }
  return values;
}

}  // namespace

MprisPropertiesAdaptor::MprisPropertiesAdaptor(QObject& service) : QDBusAbstractAdaptor(&service) {}

void MprisPropertiesAdaptor::refuse(QDBusError::ErrorType error, const QString& why) const {
  const auto* context = static_cast<const QDBusContext*>(parent()->qt_metacast("QDBusContext"));
  if (context && context->calledFromDBus()) context->sendErrorReply(error, why);
}

QDBusVariant MprisPropertiesAdaptor::Get(const QString& interfaceName, const QString& propertyName) {
  if (const std::optional<FoundProperty> found = findProperty(interfaceName, propertyName)) {
    return QDBusVariant(found->property.read(found->adaptor));
  }
  refuse(QDBusError::UnknownProperty, QStringLiteral("No property %1 in %2").arg(propertyName, interfaceName));
  return {};
}

QVariantMap MprisPropertiesAdaptor::GetAll(const QString& interfaceName) {
  QVariantMap values;
  bool found = false;
  for (QDBusAbstractAdaptor* adaptor : interfacesOf(*parent(), *this)) {
    if (!interfaceName.isEmpty() && interfaceOf(*adaptor) != interfaceName) continue;
    found = true;
    values.insert(propertiesOf(*adaptor));
  }
  if (!found) refuse(QDBusError::UnknownInterface, QStringLiteral("No interface %1").arg(interfaceName));
  return values;
}

void MprisPropertiesAdaptor::Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value) {
  const std::optional<FoundProperty> found = findProperty(interfaceName, propertyName);
  const QString given = signatureOf(value.variant());
  if (!found) {
    refuse(QDBusError::UnknownProperty, QStringLiteral("No property %1 in %2").arg(propertyName, interfaceName));
  } else if (!found->property.isWritable()) {
    refuse(QDBusError::PropertyReadOnly, QStringLiteral("%1 is read-only").arg(propertyName));
  } else if (const QString wanted = QString::fromLatin1(QDBusMetaType::typeToSignature(found->property.metaType()));
             given != wanted) {
    refuse(QDBusError::InvalidArgs,
           QStringLiteral("%1 takes a value of type %2, not %3").arg(propertyName, wanted, given));
  } else {
    found->property.write(found->adaptor, value.variant());
  }
}

// With no interface named, the first interface that has the property.
std::optional<MprisPropertiesAdaptor::FoundProperty> MprisPropertiesAdaptor::findProperty(
    const QString& interfaceName, const QString& propertyName) const {
  for (QDBusAbstractAdaptor* adaptor : interfacesOf(*parent(), *this)) {
    if (!interfaceName.isEmpty() && interfaceOf(*adaptor) != interfaceName) continue;
    const int index = adaptor->metaObject()->indexOfProperty(propertyName.toLatin1().constData());
    if (index >= 0) return FoundProperty{adaptor, adaptor->metaObject()->property(index)};
  }
  return std::nullopt;
}

}  // namespace desktop
