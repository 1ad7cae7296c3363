// node validate.js FILE.cdx.json: validates a CycloneDX 1.6 JSON document strictly against
// the schema that npm's CycloneDX library carries (no network). Exit 0 when valid, 1 with
// the schema's complaints when not, 2 when it cannot validate at all.
const fs = require('fs');
const { Spec, Validation } = require('@cyclonedx/cyclonedx-library');

const validator = new Validation.JsonStrictValidator(Spec.Version.v1dot6);
validator.validate(fs.readFileSync(process.argv[2], 'utf8')).then(
  (errors) => {
    if (errors === null) {
      console.log('valid CycloneDX 1.6');
      process.exit(0);
    }
    console.log(JSON.stringify(errors, null, 1));
    process.exit(1);
  },
  (error) => {
    console.log(`cannot validate: ${error}`);
    process.exit(2);
  });
